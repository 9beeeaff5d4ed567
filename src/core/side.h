// Side traits: what differs between the attacker (hi) and the defender (yo).
// Twin functions are written once as template <Side S>.
#pragma once

#include "core/records.h"

enum class Side : uint8_t { Hi, Yo };

constexpr Side other_side(Side s) { return s == Side::Hi ? Side::Yo : Side::Hi; }

template <Side S>
struct SideTraits;

template <>
struct SideTraits<Side::Hi> {
    static constexpr Side other = Side::Yo;
    static constexpr int index = 0;                // SIDE_HI: row of the side_*_tbl tables
    static constexpr uint8_t own_bit = BB_HI;      // set on own and neutral pieces
    static constexpr uint8_t enemy_bit = BB_YO;    // set on enemy and neutral pieces
    static constexpr uint8_t checked_bit = CHK_HI_CHECKED;        // this side's royal in check
    static constexpr uint8_t enemy_checked_bit = CHK_YO_CHECKED;  // the enemy royal in check
    static constexpr uint8_t check_line_bit = SQ_HI_CHECK;        // squares of checks this side gives
    static constexpr int forward = -1;             // rank delta of a forward step
    static constexpr bool in_zone(int sq) { return in_hi_zone(sq); }
    static int16_t* hand(PHASE* p) { return p->hi_hand; }
    static const int16_t* hand(const PHASE* p) { return p->hi_hand; }
    static uint8_t& royal(PHASE* p) { return p->hi_ou_pos; }
    static uint8_t royal(const PHASE* p) { return p->hi_ou_pos; }
    static uint8_t& enemy_royal(PHASE* p) { return p->yo_ou_pos; }
    static uint8_t enemy_royal(const PHASE* p) { return p->yo_ou_pos; }
};

template <>
struct SideTraits<Side::Yo> {
    static constexpr Side other = Side::Hi;
    static constexpr int index = 1;                // SIDE_YO
    static constexpr uint8_t own_bit = BB_YO;
    static constexpr uint8_t enemy_bit = BB_HI;
    static constexpr uint8_t checked_bit = CHK_YO_CHECKED;
    static constexpr uint8_t enemy_checked_bit = CHK_HI_CHECKED;
    static constexpr uint8_t check_line_bit = SQ_YO_CHECK;
    static constexpr int forward = +1;
    static constexpr bool in_zone(int sq) { return in_yo_zone(sq); }
    static int16_t* hand(PHASE* p) { return p->yo_hand; }
    static const int16_t* hand(const PHASE* p) { return p->yo_hand; }
    static uint8_t& royal(PHASE* p) { return p->yo_ou_pos; }
    static uint8_t royal(const PHASE* p) { return p->yo_ou_pos; }
    static uint8_t& enemy_royal(PHASE* p) { return p->hi_ou_pos; }
    static uint8_t enemy_royal(const PHASE* p) { return p->hi_ou_pos; }
};
