#!/usr/bin/env python3
"""Brute-force reference for the direct mate and the help and series
stipulations, and a differential driver that compares the program's solution
lists against it.

The reference knows only the standard pieces and the plain rules of shogi:
moves and drops, the promotion zone, forced promotion, two pawns on a file,
the pawn-drop mate, and that no move may leave the mover's own king in check.
It walks every line of a tiny position exhaustively. What it takes over from
the program's own rules, because they decide which lines are listed:
- short lines: a goal reached before the last move ends the line and counts;
- repetitions: a child is refused when its position was reached by the same
  side earlier on the line, or is a child of an earlier node of the line (a
  position reached by a pawn drop excepted); the starting position counts for
  the side that does not move first;
- mirror pairs: from a position that is its own left-right mirror image only
  the moves into files 1-5 are searched.

Direct mates (#) are decided rather than listed: the reference finds the
length of the shortest forced mate (every attacker move a check, every defence
tried, no repetition rule: none arises within the few plies of its problems),
and the program's line must be legal, end in mate, have that length, and keep
it at every ply (each attacker move shortest, each defence longest).

Usage:
  bench/reference.py --binary build/zorp [--family all|#,H#,SER-#,...]
                     [--count 300] [--seed 1] [--jobs 4] [--out DIR] [--wfs]
  bench/reference.py --check            (the reference against hand-worked cases)
  bench/reference.py --solve 'SH# 27RY57FU, 12GI14OU23FU +0 #4+1'
  bench/reference.py --binary build/zorp --problem 'SER-# 33HI, 11OU12KI31GI +0 #4'

Per family the driver prints the problems run, how many have solutions and
how many differ, with the kinds of difference found:
  extra-K     a line the program lists and the reference does not; K says why:
              same (a move written 同 where its square is another), illegal,
              long, start (back to the starting position), repetition (valid
              if only the positions of the line itself counted), goal, other
  missing-K   a reference line the program does not list; K is transposed
              when a position of it was searched at a lower ply elsewhere
  solvable, unsolvable, verdict, duplicate, label, run (no readable end)
  length      (#) the program's mate is not of the shortest length
  line-K      (#) the program's line: illegal, check (an attacker move that
              does not check), goal (no mate at its end), or ply-N (the
              shortest mate from the position after N plies is not what
              the rest of the line takes)
  wfs-...     the same for the width-first run (--wfs); there the program
              lists only the shortest lines and only one or two lines per
              final position, so only its own lines are checked, and in the
              families where a shortest line cannot hide behind a position met
              earlier also the final positions (wfs-missing) and lengths.
Every differing problem is written into DIR (its problem file and a .diff
with both lists). Exit status 1 when any problem differs (or the reference
fails one of its own cases), else 0.
"""
import argparse
import multiprocessing
import os
import random
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import run as runner  # noqa: E402

# ---------------------------------------------------------------------------
# Pieces and move tables
# ---------------------------------------------------------------------------

FU, KY, KE, GI, KI, KA, HI, OU, TO, NY, NK, NG, UM, RY = range(1, 15)
CODES = {"FU": FU, "KY": KY, "KE": KE, "GI": GI, "KI": KI, "KA": KA, "HI": HI, "OU": OU,
         "TO": TO, "NY": NY, "NK": NK, "NG": NG, "UM": UM, "RY": RY}
CODE_NAME = {v: k for k, v in CODES.items()}
FACES = {FU: "歩", KY: "香", KE: "桂", GI: "銀", KI: "金", KA: "角", HI: "飛", OU: "玉",
         TO: "と", NY: "杏", NK: "圭", NG: "全", UM: "馬", RY: "龍"}
FACE_CODE = {v: k for k, v in FACES.items()}
FACE_CODE.update({"王": OU, "竜": RY})
PROMOTED = {FU: TO, KY: NY, KE: NK, GI: NG, KA: UM, HI: RY}
BASE = {v: k for k, v in PROMOTED.items()}
FULL_SET = {FU: 18, KY: 4, KE: 4, GI: 4, KI: 4, KA: 2, HI: 2, OU: 2}

ATT, DEF = 0, 1          # the attacker moves toward rank 1, the defender toward rank 9
GOLD = [(-1, -1), (0, -1), (1, -1), (-1, 0), (1, 0), (0, 1)]
ORTHO = [(0, -1), (0, 1), (-1, 0), (1, 0)]
DIAG = [(-1, -1), (1, -1), (-1, 1), (1, 1)]
STEPS = {FU: [(0, -1)], KE: [(-1, -2), (1, -2)], GI: DIAG + [(0, -1)], KI: GOLD,
         OU: ORTHO + DIAG, TO: GOLD, NY: GOLD, NK: GOLD, NG: GOLD, UM: ORTHO, RY: DIAG}
SLIDES = {KY: [(0, -1)], KA: DIAG, HI: ORTHO, UM: DIAG, RY: ORTHO}


def sq(file, rank):
    return (file - 1) * 9 + (rank - 1)


def sq_name(s):
    return f"{s // 9 + 1}{s % 9 + 1}"


def on_board(f, r):
    return 1 <= f <= 9 and 1 <= r <= 9


def _tables():
    step = [[None] * 15 for _ in range(2)]
    ray = [[None] * 15 for _ in range(2)]
    path = [[None] * 15 for _ in range(2)]   # target -> squares in between
    for side in (ATT, DEF):
        sign = 1 if side == ATT else -1
        for k in range(1, 15):
            st, ry, pa = [], [], []
            for s in range(81):
                f, r = s // 9 + 1, s % 9 + 1
                targets = []
                for df, dr in STEPS.get(k, []):
                    df, dr = df * sign, dr * sign
                    if on_board(f + df, r + dr):
                        targets.append(sq(f + df, r + dr))
                rays = []
                between = {}
                for df, dr in SLIDES.get(k, []):
                    df, dr = df * sign, dr * sign
                    line = []
                    nf, nr = f + df, r + dr
                    while on_board(nf, nr):
                        line.append(sq(nf, nr))
                        nf, nr = nf + df, nr + dr
                    if line:
                        rays.append(tuple(line))
                        for i, t in enumerate(line):
                            between[t] = tuple(line[:i])
                for t in targets:
                    between.setdefault(t, ())
                st.append(tuple(targets))
                ry.append(tuple(rays))
                pa.append(between)
            step[side][k], ray[side][k], path[side][k] = st, ry, pa
    return step, ray, path


STEP_T, RAY_T, PATH_T = _tables()


def in_zone(side, s):
    r = s % 9 + 1
    return r <= 3 if side == ATT else r >= 7


def dead(side, k, s):
    """A piece of kind k has no further move on square s."""
    r = s % 9 + 1
    if side == DEF:
        r = 10 - r
    if k in (FU, KY):
        return r == 1
    if k == KE:
        return r <= 2
    return False


# ---------------------------------------------------------------------------
# Positions and moves
# ---------------------------------------------------------------------------
# A position is (board, hands): board a tuple of 81 ints (0 empty, kind for an
# attacker piece, kind | 16 for a defender piece), hands a tuple of 14 counts
# (attacker FU..HI, then defender FU..HI).
# A move is (to, frm, kind, promote): frm -1 for a drop, kind the piece as it
# stood before the move (the dropped kind for a drop).

def owner(v):
    return v >> 4


def reached_squares(board, side, k, s):
    """The squares piece k of side on s reaches: its steps, and each ray up to
    and including the first occupied square."""
    targets = list(STEP_T[side][k][s])
    for line in RAY_T[side][k][s]:
        for t in line:
            targets.append(t)
            if board[t]:
                break
    return targets


def pieces_of(board, side):
    """(square, kind) of every piece of side, and its king square (-1 when none)."""
    if side == ATT:
        out = [(s, v) for s, v in enumerate(board) if 0 < v < 16]
    else:
        out = [(s, v - 16) for s, v in enumerate(board) if v > 16]
    for s, k in out:
        if k == OU:
            return out, s
    return out, -1


def attacked(board, t, pieces, by, skip=-1):
    """Square t is attacked on board by one of pieces (of side by), the one on skip aside."""
    for s, k in pieces:
        if s == skip:
            continue
        between = PATH_T[by][k][s].get(t)
        if between is not None:
            for b in between:
                if board[b]:
                    break
            else:
                return True
    return False


def in_check(board, side):
    own, king = pieces_of(board, side)
    if king < 0:
        return False
    return attacked(board, king, pieces_of(board, 1 - side)[0], 1 - side)


def legal_moves(pos, side, lists=None):
    """Every legal move of side in pos, lazily, as (move, child, gives_check, lists).

    lists holds the pieces of both sides, as pieces_of gives them, of pos on
    the way in and of the child on the way out.
    """
    board, hands = pos
    opp = 1 - side
    if lists is None:
        lists = (pieces_of(board, ATT), pieces_of(board, DEF))
    own, own_king = lists[side]
    theirs, opp_king = lists[opp]
    mark = 16 if side == DEF else 0
    for s, k in own:
        targets = reached_squares(board, side, k, s)
        for t in targets:
            c = board[t]
            if c and (c >> 4) == side:
                continue
            if c and (c & 15) == OU:
                continue            # never arises from a legal position
            choices = []
            if not dead(side, k, t):
                choices.append(False)
            if k in PROMOTED and (in_zone(side, s) or in_zone(side, t)):
                choices.append(True)
            if not choices:
                continue
            b = list(board)
            b[s] = 0
            king = t if k == OU else own_king
            # the mover's own king may not stand attacked
            b[t] = k | mark
            if king >= 0 and attacked(b, king, theirs, opp, skip=t):
                continue
            h = hands
            if c:
                ck = c & 15
                ck = BASE.get(ck, ck)
                h = list(hands)
                h[side * 7 + ck - 1] += 1
                h = tuple(h)
            mine = [(q, kk) for q, kk in own if q != s]
            left = [(q, kk) for q, kk in theirs if q != t] if c else theirs
            for pro in choices:
                nk = PROMOTED[k] if pro else k
                b[t] = nk | mark
                moved = mine + [(t, nk)]
                check = opp_king >= 0 and attacked(b, opp_king, moved, side)
                after = [None, None]
                after[side], after[opp] = (moved, king), (left, opp_king)
                yield (t, s, k, pro), (tuple(b), h), check, tuple(after)
    yield from _drops(pos, side, own, theirs, own_king, opp_king)


def _drops(pos, side, own, theirs, own_king, opp_king):
    """The legal drops of side; opp_king is the other side's king square or -1."""
    board, hands = pos
    opp = 1 - side
    mark = 16 if side == DEF else 0
    for k in range(1, 8):
        if not hands[side * 7 + k - 1]:
            continue
        files = set()
        if k == FU:
            files = {q // 9 for q, kk in own if kk == FU}     # two pawns on a file
        for t in range(81):
            if board[t] or dead(side, k, t) or (t // 9) in files:
                continue
            b = list(board)
            b[t] = k | mark
            if own_king >= 0 and attacked(b, own_king, theirs, opp):
                continue
            h = list(hands)
            h[side * 7 + k - 1] -= 1
            child = (tuple(b), tuple(h))
            moved = own + [(t, k)]
            check = opp_king >= 0 and attacked(b, opp_king, moved, side)
            after = [None, None]
            after[side], after[opp] = (moved, own_king), (theirs, opp_king)
            after = tuple(after)
            if k == FU and check and not has_legal_move(child, opp, after):
                continue            # pawn-drop mate
            yield (t, -1, k, False), child, check, after


def has_legal_move(pos, side, lists=None):
    """legal_moves(pos, side) is not empty; tries the likely moves first."""
    board, hands = pos
    opp = 1 - side
    if lists is None:
        lists = (pieces_of(board, ATT), pieces_of(board, DEF))
    own, king = lists[side]
    theirs, opp_king = lists[opp]
    checked = king >= 0 and attacked(board, king, theirs, opp)
    if not checked:
        # a drop cannot expose the own king: any placeable piece will do
        for _ in _drops(pos, side, own, theirs, king, opp_king):
            return True
        return _has_board_move(board, side, own, theirs, king)
    if _has_board_move(board, side, own, theirs, king):
        return True
    for _ in _drops(pos, side, own, theirs, king, opp_king):
        return True
    return False


def _has_board_move(board, side, own, theirs, king):
    opp = 1 - side
    if king >= 0:
        own = sorted(own, key=lambda p: p[1] != OU)
    for s, k in own:
        targets = reached_squares(board, side, k, s)
        for t in targets:
            c = board[t]
            if c and ((c >> 4) == side or (c & 15) == OU):
                continue
            if dead(side, k, t) and not (k in PROMOTED and (in_zone(side, s) or in_zone(side, t))):
                continue
            if king < 0:
                return True
            b = list(board)
            b[s] = 0
            b[t] = 1
            if not attacked(b, t if k == OU else king, theirs, opp, skip=t):
                return True
    return False


def is_mated(pos, side):
    return in_check(pos[0], side) and not has_legal_move(pos, side)


def is_stalemated(pos, side):
    return not in_check(pos[0], side) and not has_legal_move(pos, side)


def goal_met(pos, side, goal):
    """side is mated ('#') or stalemated ('=') in pos."""
    return is_mated(pos, side) if goal == "#" else is_stalemated(pos, side)


def move_text(mv, side):
    to, frm, k, pro = mv
    face = "王" if k == OU and side == ATT else FACES[k]
    if frm < 0:
        return f"{sq_name(to)}{face}打"
    return f"{sq_name(to)}{face}{'成' if pro else ''}<{sq_name(frm)}"


# ---------------------------------------------------------------------------
# Problems
# ---------------------------------------------------------------------------

# Stipulation word -> (kind, goal). Kinds: help (H), helpself (HS), ser (Ser-),
# sh (series helpmate), ss (series selfmate), shs (series help-selfmate).
STIPULATIONS = {
    "#": ("mate", "#"),
    "H#": ("help", "#"), "H=": ("help", "="),
    "HS#": ("helpself", "#"), "HS=": ("helpself", "="),
    "SER-#": ("ser", "#"), "SER-=": ("ser", "="),
    "SH#": ("sh", "#"), "SH=": ("sh", "="),
    "SS#": ("ss", "#"), "SS=": ("ss", "="),
    "SHS#": ("shs", "#"), "SHS=": ("shs", "="),
}
PLUS_ONE = ("sh", "ss", "shs")
FAMILY_ORDER = ["#", "H#", "H=", "HS#", "HS=", "SER-#", "SER-=", "SH#", "SH=",
                "SS#", "SS=", "SHS#", "SHS="]


class Problem:
    def __init__(self, stip, pos, plies):
        self.stip = stip
        self.kind, self.goal = STIPULATIONS[stip]
        self.pos = pos
        self.plies = plies          # moves of the whole line, the "+1" included

    def text(self):
        board, hands = self.pos
        parts = []
        for side in (ATT, DEF):
            pieces = "".join(f"{sq_name(s)}{CODE_NAME[v & 15]}" for s, v in enumerate(board)
                             if v and owner(v) == side)
            hand = "".join(CODE_NAME[k] + (str(hands[side * 7 + k - 1])
                                           if hands[side * 7 + k - 1] > 1 else "")
                           for k in range(7, 0, -1) if hands[side * 7 + k - 1])
            parts.append(pieces + (" +" + hand if hand else (" +0" if side == DEF else "")))
        count = f"{self.plies - 1}+1" if self.kind in PLUS_ONE else str(self.plies)
        return f"{self.stip} {parts[0]}, {parts[1]} #{count}"

    def mover(self, ply):
        """Side that makes the move of the given ply (1-based)."""
        n, k = self.plies, self.kind
        if k == "mate":
            return ATT if ply % 2 == 1 else DEF
        if k == "help":
            return ATT if (n - ply) % 2 == 0 else DEF
        if k == "helpself":
            return DEF if (n - ply) % 2 == 0 else ATT
        if k == "ser":
            return ATT
        if k == "sh":
            return ATT if ply == n else DEF
        return DEF if ply == n else ATT          # ss, shs


PROBLEM_RE = re.compile(r"^\s*(\S+)\s+(.*?),(.*?)#(\d+)(\+1)?\s*$")


def parse_problem(text):
    m = PROBLEM_RE.match(text.upper())
    if not m:
        raise ValueError(f"unreadable problem: {text}")
    stip = m.group(1)
    if stip not in STIPULATIONS:
        raise ValueError(f"unknown stipulation: {stip}")
    board = [0] * 81
    hands = [0] * 14
    for side, part in ((ATT, m.group(2)), (DEF, m.group(3))):
        part = part.replace(" ", "")
        on, _, hand = part.partition("+")
        for f, r, code in re.findall(r"(\d)(\d)([A-Z]{2})", on):
            board[sq(int(f), int(r))] = CODES[code] | (16 if side == DEF else 0)
        if hand and hand != "0":
            for code, n in re.findall(r"([A-Z]{2})(\d*)", hand):
                hands[side * 7 + CODES[code] - 1] = int(n or 1)
    plies = int(m.group(4))
    kind = STIPULATIONS[stip][0]
    if kind in PLUS_ONE:
        if not m.group(5):
            raise ValueError("series count without +1")
        plies += 1
    return Problem(stip, (tuple(board), tuple(hands)), plies)


# ---------------------------------------------------------------------------
# The exhaustive solver
# ---------------------------------------------------------------------------

class Budget(Exception):
    pass


def pawn_drop(mv):
    return mv[1] == -1 and mv[2] == FU


def symmetric(board):
    """The board is its own left-right mirror image (the hands are not compared)."""
    return all(board[f * 9 + r] == board[(8 - f) * 9 + r] for f in range(4) for r in range(9))


def mirror_filter(kids, lists):
    """Of the children of a symmetric position only one of each mirror pair is
    kept: none into files 6-9, none from files 6-9 into the centre file. A
    drop into the centre file or a move within it keeps the symmetry."""
    symmetric_parent = len(lists) > 2 and lists[2]
    kept = []
    for mv, child, check, after in kids:
        keep = True
        child_symmetric = False
        if symmetric_parent:
            to, frm = mv[0], mv[1]
            if to >= 45 or (to >= 36 and frm >= 45):
                keep = False
            child_symmetric = to >= 36 and (frm < 0 or 36 <= frm < 45)
        if keep:
            kept.append((mv, child, check, (after[0], after[1], child_symmetric)))
    return kept


class Solver:
    """Every line of the stipulation, short ones included.

    Repeated positions: each side has a table of positions reached by its
    moves; the starting position stands in the table of the side that does
    not move first. With repetition="table" a node enters all its children
    into the mover's table before it walks any of them and takes them out
    when it is left, so a child is refused when its position is on the line
    or is a child of a node on the line. With repetition="line" only the
    positions of the line itself are in the tables. Either way a position
    reached by a pawn drop is looked up but never entered.
    """

    def __init__(self, problem, node_limit=None, repetition="table"):
        self.p = problem
        self.limit = node_limit
        self.repetition = repetition
        self.nodes = 0
        self.solutions = []
        self.first_ply = {}         # (position, mover) -> lowest ply it was walked at

    def moves(self, pos, side, lists=None):
        self.nodes += 1
        if self.limit and self.nodes > self.limit:
            raise Budget()
        return list(legal_moves(pos, side, lists))

    def solve(self):
        p = self.p
        first = p.mover(1)
        self.table = [set(), set()]
        self.table[1 - first].add(p.pos)
        board = p.pos[0]
        lists = (pieces_of(board, ATT), pieces_of(board, DEF), symmetric(board))
        getattr(self, "_" + p.kind)(p.pos, lists, 0, [])
        return self.solutions

    def children(self, pos, lists, side, checks_only=False, enter=True):
        kids = mirror_filter(self.moves(pos, side, lists), lists)
        if checks_only:
            kids = [kid for kid in kids if kid[2]]
        if not enter:
            return kids
        table, kept = self.table[side], []
        for kid in kids:
            if kid[1] in table:
                continue
            if self.repetition == "table" and not pawn_drop(kid[0]):
                table.add(kid[1])
            kept.append(kid)
        return kept

    def leave(self, kids, side, enter=True):
        if enter and self.repetition == "table":
            for kid in kids:
                if not pawn_drop(kid[0]):
                    self.table[side].discard(kid[1])

    def walk(self, walker, kid, side, ply, line):
        child, lists = kid[1], kid[3]
        key = (child, side)
        self.first_ply[key] = min(ply, self.first_ply.get(key, ply))
        entered = self.repetition == "line" and not pawn_drop(kid[0])
        if entered:
            self.table[side].add(child)
        walker(child, lists, ply, line + [kid[0]])
        if entered:
            self.table[side].discard(child)

    def _found(self, line):
        self.solutions.append(tuple(line))

    # H# and H=: the attacker checks on every move but, under H=, the last;
    # the line ends when the defender is mated (stalemated by a quiet move).
    def _help(self, pos, lists, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        side = p.mover(d)
        kids = self.children(pos, lists, side, checks_only=(side == ATT and p.goal == "#"))
        for kid in kids:
            mv, child, check, after = kid
            if side == ATT:
                stuck = not has_legal_move(child, DEF, after)
                if p.goal == "#" or not check:
                    if stuck:
                        self._found(line + [mv])
                    if stuck or not check:
                        continue
                elif stuck:
                    continue
            if d < n:
                self.walk(self._help, kid, side, d, line)
        self.leave(kids, side)

    # HS# and HS=: the attacker checks on every move; the line ends when a
    # defender move mates (stalemates) the attacker.
    def _helpself(self, pos, lists, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        side = p.mover(d)
        if ply == 0 and side == ATT and p.goal == "=" and is_stalemated(pos, ATT):
            self._found([])         # the goal stands already: a line of no moves
            return
        kids = self.children(pos, lists, side, checks_only=(side == ATT))
        for kid in kids:
            mv, child, check, after = kid
            if side == DEF and check == (p.goal == "#") and not has_legal_move(child, ATT, after):
                self._found(line + [mv])
                continue
            if d < n:
                self.walk(self._helpself, kid, side, d, line)
        self.leave(kids, side)

    # Ser-# and Ser-=: the attacker alone; a check ends the series and must
    # mate at once (under Ser-= a check is never right). The last move is not
    # looked up in the tables.
    def _ser(self, pos, lists, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        kids = self.children(pos, lists, ATT, enter=(d < n))
        for kid in kids:
            mv, child, check, after = kid
            if check or d == n:
                if check == (p.goal == "#") and not has_legal_move(child, DEF, after):
                    self._found(line + [mv])
            else:
                self.walk(self._ser, kid, ATT, d, line)
        self.leave(kids, ATT, enter=(d < n))

    def _attacker_goals(self, pos, lists):
        """The attacker's moves that mate (stalemate) the defender at once."""
        mate = self.p.goal == "#"
        kids = self.children(pos, lists, ATT, checks_only=mate)
        self.leave(kids, ATT)
        return [mv for mv, child, check, after in kids
                if check == mate and not has_legal_move(child, DEF, after)]

    # SH# and SH=: the defender alone, then one attacker move that mates
    # (stalemates). A defender move may not check before the last one, and a
    # series after which the attacker can already reach the goal ends there.
    def _sh(self, pos, lists, ply, line):
        n, d = self.p.plies, ply + 1
        kids = self.children(pos, lists, DEF)
        for kid in kids:
            mv, child, check, after = kid
            goals = self._attacker_goals(child, after)
            for g in goals:
                self._found(line + [mv, g])
            if d < n - 1 and not goals and not check:
                self.walk(self._sh, kid, DEF, d, line)
        self.leave(kids, DEF)

    # SS#, SS=, SHS#, SHS=: the attacker alone, then one defender move. A
    # check ends the series early. Under SS every legal reply must mate
    # (stalemate) the attacker and each is a line of its own; under SHS each
    # reply that does is one.
    def _ss(self, pos, lists, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        mate = p.goal == "#"
        kids = self.children(pos, lists, ATT)
        for kid in kids:
            mv, child, check, after = kid
            if d == n - 1 or check:
                replies = mirror_filter(self.moves(child, DEF, after), after)
                good = [r for r, c, chk, lst in replies
                        if chk == mate and not has_legal_move(c, ATT, lst)]
                if p.kind == "shs" or (replies and len(good) == len(replies)):
                    for r in good:
                        self._found(line + [mv, r])
            else:
                self.walk(self._ss, kid, ATT, d, line)
        self.leave(kids, ATT)

    _shs = _ss


class MateSolver:
    """The shortest forced mate of a direct-mate problem, by iterative deepening
    over the attacker's checks and every defence; solved positions are kept
    with the plies they were decided for."""

    def __init__(self, problem, node_limit=None):
        self.p = problem
        self.limit = node_limit
        self.nodes = 0
        self.known = {}             # (position, side) -> (mates, plies)

    def _moves(self, pos, side):
        self.nodes += 1
        if self.limit and self.nodes > self.limit:
            raise Budget()
        return list(legal_moves(pos, side))

    def mates(self, pos, side, n):
        """side to move in pos; the attacker mates within n plies."""
        if side == ATT and n < 1:
            return False
        seen = self.known.get((pos, side))
        if seen is not None and (seen[1] <= n if seen[0] else seen[1] >= n):
            return seen[0]
        if side == ATT:
            result = any(check and self.mates(child, DEF, n - 1)
                         for _, child, check, _ in self._moves(pos, ATT))
        else:
            kids = self._moves(pos, DEF)
            result = not kids or (n >= 2 and all(self.mates(child, ATT, n - 1)
                                                 for _, child, _, _ in kids))
        self.known[(pos, side)] = (result, n)
        return result

    def value(self, pos, side, most):
        """Plies of the shortest forced mate, side to move, or None within most."""
        n = 1 if side == ATT else 0
        while n <= most:
            if self.mates(pos, side, n):
                return n
            n += 2
        return None

    def solve(self):
        """One line of the shortest mate (each attacker move shortest, each
        defence longest), or none when no mate fits the count."""
        pos, side, most = self.p.pos, ATT, self.p.plies
        if self.value(pos, ATT, most) is None:
            return []
        line = []
        while True:
            rest = self.value(pos, side, most)
            if rest == 0:
                return [tuple(line)]
            pick = None
            for mv, child, check, _ in self._moves(pos, side):
                if side == ATT and not check:
                    continue
                v = self.value(child, 1 - side, rest - 1)
                if side == ATT and v == rest - 1:
                    pick = (mv, child)
                    break
                if side == DEF and v == rest - 1:
                    pick = (mv, child)
            line.append(pick[0])
            pos, side, most = pick[1], 1 - side, rest - 1


def solve(problem, node_limit=None, repetition="table"):
    if problem.kind == "mate":
        return MateSolver(problem, node_limit).solve()
    return Solver(problem, node_limit, repetition).solve()


def line_text(problem, line):
    return " ".join(move_text(mv, problem.mover(i + 1)) for i, mv in enumerate(line))


# ---------------------------------------------------------------------------
# Reading the program's console text
# ---------------------------------------------------------------------------

ANSI_RE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")
ZEN = str.maketrans("０１２３４５６７８９", "0123456789")
MOVE_RE = re.compile(r"^(同|\d\d)(" + "|".join(FACE_CODE) + r")(成|生)?(打|<(\d\d))?$")
CLOSE_RE = re.compile(r"まで\s*(-?[\d,]+)(?:\+1|\+([\d,]+))?手")


def parse_move(token, prev_to):
    m = MOVE_RE.match(token.translate(ZEN))
    if not m:
        return None
    if m.group(1) == "同":
        if prev_to is None:
            return None
        to = prev_to
    else:
        to = sq(int(m.group(1)[0]), int(m.group(1)[1]))
    k = FACE_CODE[m.group(2)]
    if m.group(4) == "打":
        return (to, -1, k, False)
    if not m.group(5):
        return None
    frm = sq(int(m.group(5)[0]), int(m.group(5)[1]))
    return (to, frm, k, m.group(3) == "成")


def parse_output(text):
    """The solution lines, the verdict and the labels of the console text.

    Returns (lines, verdict, errors): lines a list of (moves, label, the
    indices of the moves written with 同), verdict
    the closing reason (全検完了, 余詰打切, ...) with "不詰" in front when no
    solution was found; errors the texts that could not be read as moves.
    """
    text = ANSI_RE.sub("\n", text.replace("\r\n", "\n")).replace("\r", "\n")
    rows = text.split("\n")
    lines, errors = [], []
    for i, row in enumerate(rows):
        if row.strip() == "0手":
            lines.append(((), "", ()))
            continue
        if "まで" not in row or not CLOSE_RE.search(row):
            continue
        head = row[:row.index("まで")]
        block = [head]
        j = i - 1
        while j >= 0 and rows[j].strip() and all(MOVE_RE.match(t.translate(ZEN))
                                                 for t in rows[j].split()):
            block.insert(0, rows[j])
            j -= 1
        label = rows[j].strip() if j >= 0 and rows[j].strip() and "解析時間" not in rows[j] else ""
        moves, same, prev = [], [], None
        for token in " ".join(block).split():
            mv = parse_move(token, prev)
            if mv is None:
                errors.append(token)
                break
            if token.startswith("同"):
                same.append(len(moves))
            moves.append(mv)
            prev = mv[0]
        lines.append((tuple(moves), label, tuple(same)))
    verdict = ""
    for row in rows:
        for word in ("全検完了", "余詰打切", "駒余打切", "早詰打切", "別詰打切", "制限時間打切",
                     "検討完了"):
            if word in row and "解析時間" in row:
                verdict = word
    if any(r.strip().startswith("不詰") for r in rows):
        verdict = "不詰 " + verdict
    return lines, verdict, errors


def replay(problem, line):
    """The positions of a line, or None when a move is not legal there."""
    pos = problem.pos
    out = [pos]
    for i, mv in enumerate(line):
        side = problem.mover(i + 1)
        for m, child, _, _ in legal_moves(pos, side):
            if m == mv:
                pos = child
                break
        else:
            return None
        out.append(pos)
    return out


def final_key(problem, line):
    positions = replay(problem, line)
    return positions[-1] if positions else None


# ---------------------------------------------------------------------------
# Hand-worked cases of the reference itself
# ---------------------------------------------------------------------------

# (problem, side, number of legal moves of that side in the starting position)
MOVE_COUNT_CASES = [
    ("H# 24FU, 99OU +0 #1", ATT, 2),     # into the zone: promoted and not
    ("H# 22FU, 99OU +0 #1", ATT, 1),     # onto the last rank: promotes
    ("H# 33KE, 99OU +0 #1", ATT, 2),     # knight to rank 1: promotes
    ("H# 44KE, 99OU +0 #1", ATT, 2),     # knight to rank 2: promotes
    ("H# 45KE, 99OU +0 #1", ATT, 4),     # knight to rank 3: both
    ("H# 17FU +FU, 59OU +0 #1", ATT, 64),   # no drop on rank 1 nor on file 1
    ("H# 59HI, 51OU52GI +0 #1", DEF, 5),    # the pinned silver keeps to its file
    ("H# 13KI33KE +FU, 11OU +0 #1", ATT, 75),   # 12歩打 would be a drop-pawn mate
]

# (problem, the lines expected; a number where only the count is checked)
SOLUTION_CASES = [
    ("# 23GI33KE +FU, 11OU +0 #1", []),                # the pawn-drop mate is no mate
    ("# 23GI33KE +KY, 11OU +0 #1", ["12香打"]),
    ("# 15TO33KI35KE64KA +HIKEFU6, 31OU53HI +KAKI3GI4KE2KY4FU11 #5",
     ["32飛打 21玉<31 22飛成<32"]),
    ("H# +KI, 11OU +0 #1", []),
    ("H# 13FU +KI, 11OU +0 #1", ["12金打"]),
    ("H# 13KI33KE +FU, 11OU +0 #1", []),
    ("H= 13KI45KE, 11OU +0 #1", ["33桂<45"]),
    ("HS# 11OU12FU, 31KI59OU +KI #1", ["21金打"]),
    # a symmetric start: the mirror lines into files 6-9 are not searched
    ("H= 53HI +FU, 51OU +0 #4", ["41玉<51 52飛成<53 31玉<41 22歩打",
                                 "42玉<51 52飛成<53 31玉<42 22歩打"]),
    # the attacker has no move at the start: the goal stands after no move
    ("HS= 11OU, 23GI31TO32OU +0 #4", [""]),
    # 21金打 mates, but the defender's king may as well step aside
    ("SS# 11OU12FU97FU, 32GI59OU +KI #1+1", []),
    ("SHS# 11OU12FU97FU, 32GI59OU +KI #1+1", ["96歩<97 21金打"]),
    # the later lines through 23銀<12 are cut by the mate after two moves;
    # 24歩<23 first makes the root's child 24歩<23 a repetition for the others
    ("SH# 27RY57FU, 12GI14OU23FU +0 #4+1", [
        "24歩<23 23銀<12 16龍<27",
        "15玉<14 24歩<23 23銀<12 14玉<15 16龍<27",
        "13玉<14 24歩<23 23銀<12 14玉<13 16龍<27",
        "21銀<12 24歩<23 32銀<21 23銀<32 16龍<27",
        "21銀<12 24歩<23 22銀<21 23銀<22 16龍<27",
        "21銀<12 32銀<21 24歩<23 23銀<32 16龍<27",
        "21銀<12 22銀<21 24歩<23 23銀<22 16龍<27",
        "13銀<12 24歩<23 22銀<13 23銀<22 16龍<27",
        "13銀<12 22銀<13 24歩<23 23銀<22 16龍<27"]),
    ("SER-# 33HI, 11OU12KI31GI +0 #4", 404),
    ("SER-= 41RY45TO +HI, 23OU +0 #3", 149),
]


def self_check(out=sys.stdout):
    bad = 0
    for text, side, want in MOVE_COUNT_CASES:
        got = sum(1 for _ in legal_moves(parse_problem(text).pos, side))
        if got != want:
            print(f"reference: {text}: {got} legal moves, expected {want}", file=out)
            bad += 1
    for text, want in SOLUTION_CASES:
        p = parse_problem(text)
        got = sorted(line_text(p, line) for line in solve(p))
        ok = len(got) == want if isinstance(want, int) else got == sorted(want)
        if not ok:
            print(f"reference: {text}: {len(got)} lines {got[:10]}, expected {want}", file=out)
            bad += 1
    p = parse_problem("SER-= 41RY45TO +HI, 23OU +0 #3")
    lines = {line_text(p, line) for line in solve(p)}
    if "14飛打 34飛<14 11龍<41" in lines or "94飛打 11龍<41 34飛<94" not in lines:
        print("reference: a child of the start is not kept as a repetition", file=out)
        bad += 1
    return bad


# ---------------------------------------------------------------------------
# Random tiny problems
# ---------------------------------------------------------------------------

BOARD_KINDS = {ATT: [FU, KY, KE, GI, KI, KA, HI, TO, NG, UM, RY],
               DEF: [FU, KY, KE, GI, KI, TO, KA, HI]}
HAND_KINDS = [FU, KY, KE, GI, KI, KA, HI]
# Per kind of stipulation: plies of the whole line (the "+1" included), pieces
# besides the kings, the attacker's share of them, attacker hand sizes, the
# chance of one piece in the defender's hand.
SHAPES = {
    "help": ([1, 2, 3, 3, 4, 4, 5], [1, 2, 2, 3, 3, 4], 0.6, [0, 1, 1, 2, 2], 0.15),
    "helpself": ([1, 1, 2, 2, 3, 4], [1, 2, 2, 3], 0.5, [0, 0, 1, 1, 2], 0.7),
    "ser": ([2, 3, 3, 4], [1, 2, 2, 3, 3], 0.6, [0, 0, 1, 1, 2], 0.15),
    "sh": ([2, 3, 3, 4], [1, 2, 2, 3, 3, 4], 0.6, [0, 1, 1, 2], 0.4),
    "ss": ([2, 2, 3, 3, 4], [1, 2, 2, 3], 0.5, [0, 0, 1, 1], 0.7),
    "shs": ([2, 2, 3, 3, 4], [1, 2, 2, 3], 0.5, [0, 0, 1, 1], 0.7),
    "mate": ([1, 3, 3, 5, 5, 7], [1, 2, 2, 3, 3, 4], 0.6, [0, 1, 1, 2, 2, 3], 0.4),
}


def _near(rng, centre, reach):
    f, r = centre // 9 + 1, centre % 9 + 1
    while True:
        nf, nr = f + rng.randint(-reach, reach), r + rng.randint(-reach, reach)
        if on_board(nf, nr):
            return sq(nf, nr)


def _corner_square(rng):
    if rng.random() < 0.75:
        return sq(rng.randint(1, 4), rng.randint(1, 4))
    if rng.random() < 0.5:
        return sq(1, rng.randint(2, 7))
    return sq(rng.randint(2, 7), 1)


def _sound(problem):
    board, hands = problem.pos
    total = {}
    for v in board:
        if v:
            k = BASE.get(v & 15, v & 15)
            total[k] = total.get(k, 0) + 1
    for i, n in enumerate(hands):
        total[i % 7 + 1] = total.get(i % 7 + 1, 0) + n
    if any(n > FULL_SET[k] for k, n in total.items()):
        return False
    for side in (ATT, DEF):
        kings = 0
        for s, v in enumerate(board):
            if v and owner(v) == side:
                if dead(side, v & 15, s):
                    return False
                kings += (v & 15) == OU
        if kings > 1:
            return False
        for f in range(9):
            if sum(1 for r in range(9) if board[f * 9 + r] == (FU | (16 if side else 0))) > 1:
                return False
    waiting = 1 - problem.mover(1)
    return not in_check(board, waiting)


def random_problem(rng, stip, longer=0):
    kind = STIPULATIONS[stip][0]
    lengths, counts, att_share, hand_sizes, def_hand = SHAPES[kind]
    with_king = kind in ("helpself", "ss", "shs")
    while True:
        board, hands = [0] * 81, [0] * 14
        king = _corner_square(rng)
        centres = [king]
        if with_king:
            # the attacker's king is the one to be mated: it gets the corner
            board[king] = OU
            king = _near(rng, king, 3)
            if board[king]:
                continue
            centres.append(king)
        board[king] = OU | 16
        placed = []
        if with_king:
            # own pieces next to the attacker's king take its flight squares
            placed.append((ATT, centres[0], 1))
            placed.append((DEF, centres[0], 2))
        for _ in range(rng.choice(counts)):
            placed.append((ATT if rng.random() < att_share else DEF, rng.choice(centres), 0))
        for side, centre, reach in placed:
            k = rng.choice(BOARD_KINDS[side])
            s = _near(rng, centre, reach or (3 if k in (KA, HI, UM, RY, KY) else 2))
            if not board[s]:
                board[s] = k | (16 if side == DEF else 0)
        for _ in range(rng.choice(hand_sizes)):
            hands[rng.choice(HAND_KINDS) - 1] += 1
        if rng.random() < def_hand:
            hands[7 + rng.choice(HAND_KINDS) - 1] += 1
        problem = Problem(stip, (tuple(board), tuple(hands)), rng.choice(lengths) + longer)
        if _sound(problem):
            return problem


# draws per problem in search of one with lines
TRIES = {"mate": 8, "help": 8, "helpself": 60, "ser": 8, "sh": 8, "ss": 3, "shs": 8}


def draw_problem(rng, stip, nodes, repetition="table", longer=0):
    """A random problem of the family and its reference lines; most of the
    problems drawn have lines, the rest are the first draw as it comes."""
    tries = TRIES[STIPULATIONS[stip][0]]
    take_first = rng.random() < 0.3
    best = None
    skipped = 0
    for _ in range(tries):
        while True:
            problem = random_problem(rng, stip, longer)
            try:
                ref = solve(problem, nodes, repetition)
                break
            except Budget:
                skipped += 1
        if best is None:
            best = (problem, ref)
        if take_first or ref:
            return problem, ref, skipped
    return best[0], best[1], skipped


def problem_file(problem, wfs=False):
    head = ["/L100000", "/BM"] + (["/EWFS"] if wfs else [])
    return "\n".join(head + [problem.text(), ""]).encode("cp932")


# ---------------------------------------------------------------------------
# Comparing the program with the reference
# ---------------------------------------------------------------------------

# Families where the width-first search reaches every final position of the
# shortest lines: a position met again at a later ply leads to a shorter line.
WFS_COMPLETE = ("H#", "HS#", "HS=", "SER-#", "SH#", "SH=")


def explain(problem, line, same=(), refset=()):
    """Why the reference has no such line: same (a move written with 同 that
    is a reference line with another destination), illegal, long, start (back
    to the starting position), repetition (a child of an earlier node of the
    line met again), goal (not reached), or other."""
    for i in same:
        for to in range(81):
            fixed = line[:i] + ((to,) + line[i][1:],) + line[i + 1:]
            if fixed in refset:
                return "same"
    positions = replay(problem, line)
    if positions is None:
        return "illegal"
    if len(line) > problem.plies:
        return "long"
    for i in range(2, len(positions), 2 if problem.kind in ("help", "helpself") else 1):
        if positions[i] == positions[0] and problem.mover(i + 1) == problem.mover(1):
            return "start"
    try:
        if line in set(solve(problem, 50000, "line")):
            return "repetition"
    except Budget:
        pass
    last = problem.mover(len(line))
    if not goal_met(positions[-1], 1 - last if problem.kind in ("help", "ser", "sh")
                    else ATT, problem.goal):
        return "goal"
    return "other"


def explain_missing(problem, line, first_ply):
    """transposed: a position of the line was walked at a lower ply elsewhere,
    with more moves left (a remembered failure there may cut the line here)."""
    if first_ply:
        positions = replay(problem, line)
        for i in range(1, len(positions) - 1):
            if first_ply.get((positions[i], problem.mover(i)), i) < i:
                return "transposed"
    return "other"


def run_console(binary, path, limit, cwd):
    """Run the program on a problem file under a pseudo-terminal of its own."""
    out, code, _, timed_out, _ = runner.run_bytes(binary, path, limit, cwd)
    try:
        text = out.decode("cp932")
    except UnicodeDecodeError:
        try:
            text = out.decode("utf-8")      # a console that asked for UTF-8
        except UnicodeDecodeError:
            text = out.decode("cp932", errors="replace")
    return text, code, timed_out


def run_program(binary, problem, wfs, limit, workdir):
    path = os.path.join(workdir, "problem.txt")
    with open(path, "wb") as f:
        f.write(problem_file(problem, wfs))
    return run_console(binary, path, limit, workdir)


def compare_mate(problem, ref, lines, verdict):
    """A direct mate: the program's first line against the reference's length."""
    kinds, notes = [], []
    got = [mv for mv, _, _ in lines[:1]]
    if ("不詰" in verdict) != (not got):
        kinds.append("verdict")
        notes.append(f"verdict '{verdict}' with {len(got)} lines")
    if bool(ref) != bool(got):
        kinds.append("solvable" if ref else "unsolvable")
    if not (ref and got):
        return kinds, notes, got
    line = got[0]
    if len(line) != len(ref[0]):
        kinds.append("length")
        notes.append(f"the program mates in {len(line)}, the reference in {len(ref[0])}")
    positions = replay(problem, line)
    if positions is None:
        kinds.append("line-illegal")
        return kinds, notes, got
    if any(not in_check(positions[i][0], DEF) for i in range(1, len(positions), 2)):
        kinds.append("line-check")
    if not is_mated(positions[-1], DEF):
        kinds.append("line-goal")
        return kinds, notes, got
    solver = MateSolver(problem)
    for i, pos in enumerate(positions[:-1]):
        rest = len(line) - i
        if solver.value(pos, ATT if i % 2 == 0 else DEF, rest) != rest:
            kinds.append(f"line-ply-{i}")
            break
    return kinds, notes, got


def compare(problem, ref, text, code, timed_out, wfs):
    """Kinds of difference between the reference lines and the program's text."""
    kinds, notes = [], []
    lines, verdict, errors = parse_output(text)
    got = [mv for mv, _, _ in lines]
    same = {mv: s for mv, _, s in lines}
    refset = set(ref)
    tag = "wfs-" if wfs else ""
    if timed_out or code != 0 or errors or not verdict:
        kinds.append(tag + "run")
        notes.append(f"exit {code}{' (timed out)' if timed_out else ''}, verdict '{verdict}', "
                     f"unread {errors[:3]}")
        return kinds, notes, got
    if problem.kind == "mate":
        return compare_mate(problem, ref, lines, verdict)
    if ("不詰" in verdict) != (not got) or (got and "全検完了" not in verdict):
        kinds.append(tag + "verdict")
        notes.append(f"verdict '{verdict}' with {len(got)} lines")
    extra = [line for line in dict.fromkeys(got) if line not in refset]
    for line in extra[:20]:
        kinds.append(tag + "extra-" + explain(problem, line, same.get(line, ()), refset))
    if not wfs:
        if len(set(got)) != len(got):
            kinds.append("duplicate")
        missing = [r for r in ref if r not in set(got)]
        if missing:
            solver = Solver(problem)
            solver.solve()
            for line in missing[:20]:
                kinds.append("missing-" + explain_missing(problem, line, solver.first_ply))
        if bool(ref) != bool(got):
            kinds.append("solvable" if ref else "unsolvable")
        for mv, label, _ in lines:
            if mv and (len(mv) < problem.plies) != (label == "早詰"):
                kinds.append("label")
                notes.append(f"label '{label}' on a line of {len(mv)} moves")
                break
        return kinds, notes, got
    if problem.stip in WFS_COMPLETE and ref:
        shortest = min(len(line) for line in ref)
        if any(len(line) != shortest for line in got):
            kinds.append("wfs-length")
        want = {final_key(problem, line) for line in ref if len(line) == shortest}
        have = {final_key(problem, line) for line in got if line in refset}
        if want - have:
            kinds.append("wfs-missing")
            notes.append(f"{len(want - have)} of {len(want)} final positions not reached")
    return kinds, notes, got


def run_case(args):
    binary, stip, index, seed, nodes, limit, wfs, repetition, longer = args
    rng = random.Random(f"{seed}:{stip}:{index}")
    problem, ref, skipped = draw_problem(rng, stip, nodes, repetition, longer)
    result = {"stip": stip, "index": index, "problem": problem.text(), "skipped": skipped,
              "solutions": len(ref), "kinds": [], "notes": [], "lists": {}}
    with tempfile.TemporaryDirectory() as work:
        for mode in ([False, True] if wfs and problem.kind != "mate" else [False]):
            text, code, timed_out = run_program(binary, problem, mode, limit, work)
            kinds, notes, got = compare(problem, ref, text, code, timed_out, mode)
            result["kinds"] += kinds
            result["notes"] += notes
            result["lists"]["wfs" if mode else "dfs"] = [line_text(problem, g) for g in got]
            if kinds and not got and (timed_out or code != 0):
                result["notes"].append(ANSI_RE.sub("", text)[-600:])
    result["lists"]["reference"] = [line_text(problem, r) for r in ref]
    return result


def write_difference(out, result):
    slug = result["stip"].replace("#", "mate").replace("=", "stale").replace("-", "").lower()
    base = os.path.join(out, f"{slug}-{result['index']:04d}")
    problem = parse_problem(result["problem"])
    with open(base + ".txt", "wb") as f:
        f.write(problem_file(problem))
    lists = result["lists"]
    ref = set(lists["reference"])
    with open(base + ".diff", "w", encoding="utf-8") as f:
        f.write(result["problem"] + "\n")
        f.write("differences: " + ", ".join(sorted(set(result["kinds"]))) + "\n")
        for note in result["notes"]:
            f.write(note + "\n")
        for name in ("dfs", "wfs"):
            if name in lists:
                mine = set(lists[name])
                f.write(f"\nonly in the program ({name}):\n" +
                        "".join(f"  {x}\n" for x in sorted(mine - ref)))
                if name == "dfs":
                    f.write("only in the reference:\n" +
                            "".join(f"  {x}\n" for x in sorted(ref - mine)))
        for name in ("reference", "dfs", "wfs"):
            if name in lists:
                f.write(f"\n{name} ({len(lists[name])}):\n" +
                        "".join(f"  {x}\n" for x in lists[name]))


def differential(args):
    families = FAMILY_ORDER if args.family == "all" else [
        f.strip().upper() for f in args.family.split(",")]
    for f in families:
        if f not in STIPULATIONS:
            sys.exit(f"unknown family {f}; known: {', '.join(FAMILY_ORDER)}")
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    # a copy, so that a rebuild during the run cannot change the program under test
    snapshot = tempfile.mkdtemp(prefix="reference-")
    binary = os.path.join(snapshot, "zorp")
    shutil.copy2(args.binary, binary)
    tasks = [(binary, f, i, args.seed, args.nodes, args.limit, args.wfs, args.repetition,
              args.longer)
             for f in families for i in range(args.count)]
    stats = {f: {"run": 0, "solved": 0, "differ": 0, "skipped": 0, "kinds": {}} for f in families}
    with multiprocessing.Pool(args.jobs) as pool:
        for result in pool.imap_unordered(run_case, tasks):
            st = stats[result["stip"]]
            st["run"] += 1
            st["skipped"] += result["skipped"]
            st["solved"] += result["solutions"] > 0
            if result["kinds"]:
                st["differ"] += 1
                for k in set(result["kinds"]):
                    st["kinds"][k] = st["kinds"].get(k, 0) + 1
                if args.out:
                    write_difference(args.out, result)
    shutil.rmtree(snapshot, ignore_errors=True)
    print(f"{'family':8} {'run':>5} {'solved':>6} {'differ':>6}  kinds")
    for f in families:
        st = stats[f]
        kinds = ", ".join(f"{k} {n}" for k, n in sorted(st["kinds"].items()))
        print(f"{f:8} {st['run']:5} {st['solved']:6} {st['differ']:6}  {kinds}")
    return any(stats[f]["differ"] for f in families)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "zorp"))
    ap.add_argument("--family", default="all")
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    ap.add_argument("--out", default=None)
    ap.add_argument("--wfs", action="store_true", help="also run each problem with /EWFS")
    ap.add_argument("--limit", type=float, default=60.0, help="seconds per program run")
    ap.add_argument("--nodes", type=int, default=4000,
                    help="largest search of the reference; bigger problems are drawn again")
    ap.add_argument("--repetition", choices=("table", "line"), default="table",
                    help="line: only the positions of the line itself count as repeated")
    ap.add_argument("--longer", type=int, default=0,
                    help="plies added to every problem drawn (even: the count's parity decides who moves first)")
    ap.add_argument("--check", action="store_true", help="only the reference's own cases")
    ap.add_argument("--solve", metavar="PROBLEM", help="print the reference lines of a problem")
    ap.add_argument("--problem", metavar="PROBLEM", help="compare one problem with the program")
    args = ap.parse_args()
    if args.longer % 2:
        ap.error("--longer must be even: an odd count gives the first move to the other side")
    if self_check():
        return 1
    if args.check:
        print("reference: all cases pass")
        return 0
    if args.solve or args.problem:
        problem = parse_problem(args.solve or args.problem)
        ref = solve(problem, repetition=args.repetition)
        if args.solve:
            for line in ref:
                print(line_text(problem, line))
            print(f"{len(ref)} lines")
            return 0
        result = run_case_for(problem, ref, args)
        print(f"differences: {', '.join(sorted(set(result['kinds']))) or 'none'}")
        for note in result["notes"]:
            print(note)
        if args.out:
            os.makedirs(args.out, exist_ok=True)
            write_difference(args.out, result)
        return 1 if result["kinds"] else 0
    return 1 if differential(args) else 0


def run_case_for(problem, ref, args):
    result = {"stip": problem.stip, "index": 0, "problem": problem.text(), "kinds": [],
              "notes": [], "lists": {"reference": [line_text(problem, r) for r in ref]}}
    with tempfile.TemporaryDirectory() as work:
        for mode in ([False, True] if args.wfs and problem.kind != "mate" else [False]):
            text, code, timed_out = run_program(os.path.abspath(args.binary), problem, mode,
                                                args.limit, work)
            kinds, notes, got = compare(problem, ref, text, code, timed_out, mode)
            result["kinds"] += kinds
            result["notes"] += notes
            result["lists"]["wfs" if mode else "dfs"] = [line_text(problem, g) for g in got]
    return result


if __name__ == "__main__":
    sys.exit(main())
