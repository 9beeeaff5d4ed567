// Shared set-up of the piece tests: a fresh piece model per test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "problem/fairy_definitions.h"
#include "problem/move_tables.h"
#include "problem/pieces.h"

// Gives each test freshly initialised piece tables and turns the program's raw lists into values
// that assertions can compare. SetUp resets the globals first, so a definition made in one test
// does not reach the next. define hands the program's own parsers both the upper-cased and the
// typed text, and the list readers copy sentinel-ended arrays into vectors or text.
class PieceModel : public ::testing::Test {
protected:
    void SetUp() override {
        init_phase_template();
        run_phase = 0;
        scond_flags = 0;
        output_file = nullptr;
        console_notice_count = 0;
        memset(all_pc_count, 0, sizeof all_pc_count);
        init_pieces();
        build_fairy_texts();
    }

    // An /E item such as "F1=KN" or "P2=..." as the option parser hands it over:
    // upper-cased outside double quotes, with the typed text alongside.
    static int define(const std::string& typed) {
        std::string item = upper(typed);
        // The second character gives the number: "P2=..." yields 2, while a 'P' there, as in
        // "FP=...", yields 1.
        int n = item[1] == 'P' ? 1 : item[1] - '0';
        if (item[0] == 'F') return define_fairy_piece(item.c_str(), typed.c_str(), n);
        return define_promoted_fairy(item.c_str(), typed.c_str(), n);
    }

    // Runs f and returns what it wrote to standard error.
    template <class F>
    static std::string stderr_of(F f) {
        ::testing::internal::CaptureStderr();
        f();
        return ::testing::internal::GetCapturedStderr();
    }

    static std::string upper(const std::string& s) {
        std::string u = s;
        bool quoted = false;
        for (size_t i = 0; i < u.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(u[i]);
            // Lead byte of a two-byte CP932 character. Its second byte can equal an ASCII letter,
            // as in 0x83 0x61, and upper-casing that would change the character, so both bytes are
            // stepped over.
            if ((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) {
                ++i;
                continue;
            }
            if (c == '"') quoted = !quoted;
            else if (!quoted) u[i] = static_cast<char>(toupper(c));
        }
        return u;
    }

    static std::vector<int> squares(const uint8_t* list) {
        std::vector<int> v;
        for (; list && *list != 0xff; ++list) v.push_back(*list);
        return v;
    }

    static std::vector<std::vector<int>> rays(uint8_t** list) {
        std::vector<std::vector<int>> v;
        for (; list && *list; ++list) v.push_back(squares(*list));
        return v;
    }

    static std::vector<int> marked(const uint8_t* board, uint8_t mark = 0xff) {
        std::vector<int> v;
        for (int s = 0; s < BOARD_SIZE; ++s)
            if (board[s] == mark) v.push_back(s);
        return v;
    }

    // The list ends at an entry whose dx and dy are both 0, whatever its n. Unlike squares and
    // rays, this does not accept a null pointer.
    static std::vector<VECTOR> vectors(const VECTOR* v) {
        std::vector<VECTOR> out;
        for (; v->dx || v->dy; ++v) out.push_back(*v);
        return out;
    }

    static std::string vector_text(const VECTOR* v) {
        std::string s;
        for (; v->dx || v->dy; ++v) {
            char buf[32];
            snprintf(buf, sizeof buf, "%s(%d,%d,%d)", s.empty() ? "" : " ", v->dx, v->dy, v->n);
            s += buf;
        }
        return s;
    }
};
