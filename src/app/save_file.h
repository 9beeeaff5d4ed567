// The save file: the problem as problem text, then 0x1A and a binary image of
// the search state in tagged sections.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/records.h"

constexpr int SAVE_BUFFER_SIZE = 256 * 1024;

// Section tags; each section starts and ends with its tag.
constexpr const char SAVE_TAG_MOVES[] = "#MV#";       // the current line
constexpr const char SAVE_TAG_MATE[] = "#MT#";        // the last mate and its text
constexpr const char SAVE_TAG_MHE[] = "#HE#";         // attacker escape table
constexpr const char SAVE_TAG_MYE[] = "#YE#";         // defender escape table
constexpr const char SAVE_TAG_NODES[] = "#ND#";       // the df-pn tree
constexpr const char SAVE_TAG_THRESHOLDS[] = "#PD#";  // df-pn thresholds per ply
constexpr int SAVE_TAG_SIZE = 4;
constexpr uint8_t SAVE_TEXT_END = 0x1A;

// Flag byte of a node record.
constexpr uint8_t SN_LAST = 0x01;      // last child of its parent
constexpr uint8_t SN_CHILDREN = 0x02;  // the children's records follow
constexpr uint8_t SN_UNIT = 0x04;      // PR_NO = DP_NO = 1, neither written
constexpr uint8_t SN_PR_BYTE = 0x10;   // PR_NO in 1 byte
constexpr uint8_t SN_DP_BYTE = 0x20;
constexpr uint8_t SN_PR_WORD = 0x40;   // PR_NO in 2 bytes (neither bit: 4)
constexpr uint8_t SN_DP_WORD = 0x80;

// Width of depths, rest lengths and bucket terminators: 1 byte below 256 moves.
inline int save_rest_width() { return move_limit < 256 ? 1 : 2; }

// Asks whether to write the save file and writes it; 0.
int write_save_file();
// The problem-text head, through the line searched last.
void write_save_head(FILE* out);
// 0x1A and the binary sections of the search state in force.
void write_save_sections(FILE* out);
// The records of the node's children, each followed by its subtree.
void write_node_tree(const NODE* ndp, FILE* out);
void write_node_record(const NODE* ndp, int last, FILE* out);
void write_escape_entry(const HASH_POS* e, FILE* out);
