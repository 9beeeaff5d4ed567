// Members not built yet: each ends the run naming itself if it is ever called.
#include "unbuilt.h"

#include "program.h"

#define UNBUILT_DEFINE(result, name, params) \
    result name params { report_unbuilt(#name); }
UNBUILT_MEMBERS(UNBUILT_DEFINE)
#undef UNBUILT_DEFINE

namespace {

struct UnbuiltMember {
    AnyFn fn;
    const char* name;
};

#define UNBUILT_ENTRY(result, name, params) {any_fn(&name), #name},
// Ended by an entry without a function, so the list may become empty.
const UnbuiltMember unbuilt_members[] = {UNBUILT_MEMBERS(UNBUILT_ENTRY){nullptr, nullptr}};
#undef UNBUILT_ENTRY

}  // namespace

const char* unbuilt_member_name(AnyFn f) {
    if (f == nullptr) return nullptr;
    for (const UnbuiltMember* m = unbuilt_members; m->fn != nullptr; ++m)
        if (m->fn == f) return m->name;
    return nullptr;
}
