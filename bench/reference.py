#!/usr/bin/env python3
"""Brute-force reference for the help and series stipulations, and a
differential driver that compares the program's solution lists against it.

The reference knows only the standard pieces and the plain rules of shogi:
moves and drops, the promotion zone, forced promotion, two pawns on a file,
the pawn-drop mate, and that no move may leave the mover's own king in check.
It enumerates every line of a tiny position exhaustively, with no pruning
beyond what the stipulation itself says.

Usage:
  bench/reference.py --binary build/zorp [--family all|H#,SER-#,...]
                     [--count 300] [--seed 1] [--jobs 4] [--out DIR] [--wfs]
  bench/reference.py --check            (the reference against hand-worked cases)
  bench/reference.py --solve 'SH# 27RY57FU, 12GI14OU23FU +0 #4+1'
  bench/reference.py --binary build/zorp --problem 'SER-# 33HI, 11OU12KI31GI +0 #4'

Per family the driver prints the problems run, how many have solutions and
how many differ; every differing problem is written into DIR with both lists.
Exit status 1 when any problem differs (or the reference fails a case), else 0.
"""
import argparse
import multiprocessing
import os
import random
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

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


def king_square(board, side):
    want = OU | (16 if side == DEF else 0)
    for s in range(81):
        if board[s] == want:
            return s
    return -1


def attacked(board, t, by):
    for s in range(81):
        v = board[s]
        if v and (v >> 4) == by:
            between = PATH_T[by][v & 15][s].get(t)
            if between is not None and all(board[b] == 0 for b in between):
                return True
    return False


def in_check(board, side):
    k = king_square(board, side)
    return k >= 0 and attacked(board, k, 1 - side)


def _pseudo_moves(board, hands, side):
    """Moves that obey the movement and placement rules, own king not yet tested."""
    for s in range(81):
        v = board[s]
        if not v or (v >> 4) != side:
            continue
        k = v & 15
        targets = list(STEP_T[side][k][s])
        for line in RAY_T[side][k][s]:
            for t in line:
                targets.append(t)
                if board[t]:
                    break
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
            for pro in choices:
                b = list(board)
                b[s] = 0
                nk = PROMOTED[k] if pro else k
                b[t] = nk | (16 if side == DEF else 0)
                h = hands
                if c:
                    ck = c & 15
                    ck = BASE.get(ck, ck)
                    h = list(hands)
                    h[side * 7 + ck - 1] += 1
                    h = tuple(h)
                yield (t, s, k, pro), (tuple(b), h)
    for k in range(1, 8):
        n = hands[side * 7 + k - 1]
        if not n:
            continue
        mark = k | (16 if side == DEF else 0)
        for t in range(81):
            if board[t] or dead(side, k, t):
                continue
            if k == FU:
                f0 = (t // 9) * 9
                if any(board[f0 + i] == mark for i in range(9)):
                    continue        # two pawns on a file
            b = list(board)
            b[t] = mark
            h = list(hands)
            h[side * 7 + k - 1] -= 1
            yield (t, -1, k, False), (tuple(b), tuple(h))


def legal_moves(pos, side):
    """Every legal move of side in pos, as (move, child position), lazily."""
    board, hands = pos
    for mv, child in _pseudo_moves(board, hands, side):
        if in_check(child[0], side):
            continue
        if mv[1] == -1 and mv[2] == FU and in_check(child[0], 1 - side) \
                and not has_legal_move(child, 1 - side):
            continue                # pawn-drop mate
        yield mv, child


def has_legal_move(pos, side):
    for _ in legal_moves(pos, side):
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
    "H#": ("help", "#"), "H=": ("help", "="),
    "HS#": ("helpself", "#"), "HS=": ("helpself", "="),
    "SER-#": ("ser", "#"), "SER-=": ("ser", "="),
    "SH#": ("sh", "#"), "SH=": ("sh", "="),
    "SS#": ("ss", "#"), "SS=": ("ss", "="),
    "SHS#": ("shs", "#"), "SHS=": ("shs", "="),
}
PLUS_ONE = ("sh", "ss", "shs")
FAMILY_ORDER = ["H#", "H=", "HS#", "HS=", "SER-#", "SER-=", "SH#", "SH=",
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


class Solver:
    """Every line of the stipulation, short ones included.

    Repeated positions: each side has a table of positions reached by its
    moves; the starting position stands in the table of the side that does
    not move first. With repetition="table" a node enters all its children
    into the mover's table before it walks any of them and takes them out
    when it is left, so a child is refused when its position is on the line
    or is a child of a node on the line. With repetition="line" only the
    positions of the line itself are in the tables.
    """

    def __init__(self, problem, node_limit=None, repetition="table"):
        self.p = problem
        self.limit = node_limit
        self.repetition = repetition
        self.nodes = 0
        self.solutions = []

    def moves(self, pos, side):
        self.nodes += 1
        if self.limit and self.nodes > self.limit:
            raise Budget()
        return list(legal_moves(pos, side))

    def solve(self):
        p = self.p
        first = p.mover(1)
        self.table = [set(), set()]
        self.table[1 - first].add(p.pos)
        getattr(self, "_" + p.kind)(p.pos, 0, [])
        return self.solutions

    def children(self, pos, side, checks_only=False, enter=True):
        kids = self.moves(pos, side)
        if checks_only:
            kids = [(m, c) for m, c in kids if in_check(c[0], 1 - side)]
        if not enter:
            return kids
        table, kept = self.table[side], []
        for m, c in kids:
            if c in table:
                continue
            if self.repetition == "table":
                table.add(c)
            kept.append((m, c))
        return kept

    def leave(self, kids, side, enter=True):
        if enter and self.repetition == "table":
            for _, c in kids:
                self.table[side].discard(c)

    def walk(self, walker, child, side, ply, line):
        if self.repetition == "line":
            self.table[side].add(child)
        walker(child, ply, line)
        if self.repetition == "line":
            self.table[side].discard(child)

    def _found(self, line):
        self.solutions.append(tuple(line))

    # H# and H=: the attacker checks on every move but, under H=, the last;
    # the line ends when the defender is mated (stalemated by a quiet move).
    def _help(self, pos, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        side = p.mover(d)
        kids = self.children(pos, side, checks_only=(side == ATT and p.goal == "#"))
        for mv, child in kids:
            if side == ATT:
                check = in_check(child[0], DEF)
                if p.goal == "#":
                    if not has_legal_move(child, DEF):
                        self._found(line + [mv])
                        continue
                elif not check:
                    if is_stalemated(child, DEF):
                        self._found(line + [mv])
                    continue
                elif not has_legal_move(child, DEF):
                    continue
            if d < n:
                self.walk(self._help, child, side, d, line + [mv])
        self.leave(kids, side)

    # HS# and HS=: the attacker checks on every move; the line ends when a
    # defender move mates (stalemates) the attacker.
    def _helpself(self, pos, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        side = p.mover(d)
        kids = self.children(pos, side, checks_only=(side == ATT))
        for mv, child in kids:
            if side == DEF and goal_met(child, ATT, p.goal):
                self._found(line + [mv])
                continue
            if d < n:
                self.walk(self._helpself, child, side, d, line + [mv])
        self.leave(kids, side)

    # Ser-# and Ser-=: the attacker alone; a check ends the series and must
    # mate at once (under Ser-= a check is never right). The last move is not
    # looked up in the tables.
    def _ser(self, pos, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        kids = self.children(pos, ATT, enter=(d < n))
        for mv, child in kids:
            if in_check(child[0], DEF):
                if p.goal == "#" and not has_legal_move(child, DEF):
                    self._found(line + [mv])
            elif d == n:
                if p.goal == "=" and is_stalemated(child, DEF):
                    self._found(line + [mv])
            else:
                self.walk(self._ser, child, ATT, d, line + [mv])
        self.leave(kids, ATT, enter=(d < n))

    def _attacker_goals(self, pos):
        """The attacker's moves that mate (stalemate) the defender at once."""
        kids = self.children(pos, ATT, checks_only=(self.p.goal == "#"))
        self.leave(kids, ATT)
        return [mv for mv, child in kids if goal_met(child, DEF, self.p.goal)]

    # SH# and SH=: the defender alone, then one attacker move that mates
    # (stalemates). A defender move may not check before the last one, and a
    # series after which the attacker can already reach the goal ends there.
    def _sh(self, pos, ply, line):
        n, d = self.p.plies, ply + 1
        kids = self.children(pos, DEF)
        for mv, child in kids:
            goals = self._attacker_goals(child)
            for g in goals:
                self._found(line + [mv, g])
            if d < n - 1 and not goals and not in_check(child[0], ATT):
                self.walk(self._sh, child, DEF, d, line + [mv])
        self.leave(kids, DEF)

    # SS#, SS=, SHS#, SHS=: the attacker alone, then one defender move. A
    # check ends the series early. Under SS every legal reply must mate
    # (stalemate) the attacker and each is a line of its own; under SHS each
    # reply that does is one.
    def _ss(self, pos, ply, line):
        p, n, d = self.p, self.p.plies, ply + 1
        kids = self.children(pos, ATT)
        for mv, child in kids:
            if d == n - 1 or in_check(child[0], DEF):
                replies = self.moves(child, DEF)
                good = [r for r, c in replies if goal_met(c, ATT, p.goal)]
                if p.kind == "shs" or (replies and len(good) == len(replies)):
                    for r in good:
                        self._found(line + [mv, r])
            else:
                self.walk(self._ss, child, ATT, d, line + [mv])
        self.leave(kids, ATT)

    _shs = _ss


def solve(problem, node_limit=None, repetition="table"):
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

    Returns (lines, verdict, errors): lines a list of (moves, label), verdict
    the closing reason (全検完了, 余詰打切, ...) with "不詰" in front when no
    solution was found; errors the texts that could not be read as moves.
    """
    text = ANSI_RE.sub("", text).replace("\r", "")
    rows = text.split("\n")
    lines, errors = [], []
    for i, row in enumerate(rows):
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
        moves, prev = [], None
        for token in " ".join(block).split():
            mv = parse_move(token, prev)
            if mv is None:
                errors.append(token)
                break
            moves.append(mv)
            prev = mv[0]
        lines.append((tuple(moves), label))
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
        for m, child in legal_moves(pos, side):
            if m == mv:
                pos = child
                break
        else:
            return None
        out.append(pos)
    return out
