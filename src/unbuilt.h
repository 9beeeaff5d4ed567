// Dispatch members that are not built yet. Each is a function of its slot's
// type that ends the run through report_unbuilt if it is ever called; the
// problem set-up refuses a problem that would reach one (find_unbuilt_member).
// When a member gets built, its line leaves this list.
#pragma once

#include "zorp.h"

// (result, name, parameters)
#define UNBUILT_MEMBERS(X)

#define UNBUILT_DECLARE(result, name, params) result name params;
UNBUILT_MEMBERS(UNBUILT_DECLARE)
#undef UNBUILT_DECLARE

// Any function pointer, for comparing slot contents with the members.
using AnyFn = void (*)();
template <typename F>
AnyFn any_fn(F* f) {
    return reinterpret_cast<AnyFn>(f);
}

// The name of an unbuilt member, or null for anything else (null included).
const char* unbuilt_member_name(AnyFn f);
