// Whole-board analysis (op_analyze_position) and check tests (op_test_checks).
//
// The analysis finds the royal squares, the check bits of both royals, the
// check lines and the other square marks, and counts the attacker's non-royal
// pieces; the check test only sets the two check bits. Both walk squares 0-80
// and run each piece's roles, the leaper component before the rider
// component. Members return 0, or -1 when an Isardam member finds the
// position illegal.
#pragma once

#include "core/records.h"

// op_analyze_position members.
int analyze_position(PHASE* php);
// analyze_position walking every piece, as it does where the rules need it;
// where every piece code has the plain roles and one code is royal, it reads
// the board by words instead (word_analysis_applies), to the same result.
int analyze_position_by_pieces(PHASE* php);
bool word_analysis_applies();
int analyze_position_nomimic(PHASE* php);
int analyze_position_transform(PHASE* php);
int analyze_position_isardam(PHASE* php);
int analyze_position_isardam_transform(PHASE* php);
int analyze_position_madrasi(PHASE* php);
int analyze_position_madrasi_transform(PHASE* php);
int analyze_position_lortap(PHASE* php);

// op_test_checks members.
int test_checks(PHASE* php);
int test_checks_nomimic(PHASE* php);
int test_checks_transform(PHASE* php);
int test_checks_isardam(PHASE* php);
int test_checks_isardam_transform(PHASE* php);
int test_checks_madrasi(PHASE* php);
int test_checks_madrasi_transform(PHASE* php);
int test_checks_lortap(PHASE* php);

// The check test of the defender's royal alone, for the rules of test_checks:
// only the attacker's pieces are walked, up to the first check.
int test_yo_checked(PHASE* php);

// The analyze roles of every attacker and defender piece, stopping at
// PF_ILLEGAL (-1); the transform form maps the powers first.
int analyze_pieces(PHASE* php);
int analyze_pieces_transform(PHASE* php);

// Madrasi, between the two passes: clears the check lines and guards, gives a
// paralysed piece a code without moves, and marks the lines of the checking
// pieces (SQ_*_MARK, or SQ_*_MARK2 for a paralysed one).
void fix_power_map_marks(PHASE* php);

int count_hi_pieces();

// The pieces' roles were bound anew: analyze_position reads them again.
void note_roles_bound();
