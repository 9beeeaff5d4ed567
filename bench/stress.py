#!/usr/bin/env python3
"""Stress driver: random small problems against the sanitizer build.

Generates small problem files (CP932) from the stipulations, conditions, pieces
and option keys the program knows, runs the debug binary (ASan + UBSan) on each
under a pseudo-terminal with a time limit, and keeps every run that ends with a
sanitizer report, a signal, exit code 255 or a time-out, together with its
problem file, in the output directory.

Usage: bench/stress.py [--binary build-debug/zorp] [--count 500] [--seed 1]
                       [--jobs 8] [--limit 15] [--out /tmp/zorp-stress]
                       [--kind all|problem|option|malformed]
       bench/stress.py --replay FILE...   (run given problem files once each)
       bench/stress.py --kind differential [--family all|messigny,...] --binary build/zorp
           (each random problem of each condition family also with /XA, the full
           analysis, and where the condition cannot matter without it: any
           difference in what is printed is kept as a fault; exit 1 when any)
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
# Vocabulary
# ---------------------------------------------------------------------------

# Stipulation words with the kind of end mark they need.
STIPULATIONS = [
    ("最善詰", "plain"), ("#", "plain"), ("かしこ", "plain"),
    ("S#", "plain"), ("最善自玉", "plain"),
    ("協力詰", "plain"), ("H#", "plain"), ("H=", "plain"), ("協力ステイルメイト", "plain"),
    ("HS#", "plain"), ("HS=", "plain"), ("協力自玉", "plain"),
    ("E#", "plain"), ("悪魔", "plain"), ("EO#", "plain"), ("ES#", "plain"), ("EOS#", "plain"),
    ("H@", "even"), ("受先協力千日手", "even"),
    ("SER-#", "plain"), ("連続", "plain"), ("SER-=", "plain"),
    ("SH#", "plus1"), ("SH=", "plus1"), ("SS#", "plus1"), ("SS=", "plus1"),
    ("SHS#", "plus1"), ("SHS=", "plus1"), ("連続協力", "plus1"),
    ("HR/H#", "retro"), ("HR/H=", "retro"), ("HR/HS#", "retro"), ("HR/HS=", "retro"),
    ("FHR/H#", "retro"), ("FHR/HS#", "retro"), ("YSHR/H#", "retro"), ("YSHR/H=", "retro"),
    ("レトロ", "retro"), ("自由レトロ", "retro"), ("レトロ連続協力詰", "retro"),
]

CONDITIONS = [
    "!NP", "!ANP", "!MK", "!MNC", "!NC", "!HNC", "!ANC", "!F", "!AF", "!SF", "!JD", "!NPL",
    "!2P", "!NMO", "!MNO", "!US", "!GR", "!AS", "!AN", "!AH", "!TM", "!HM", "!NK", "!N2",
    "!TK", "!TJ", "!AD", "!AA", "!ZA", "!PWC", "!CR", "!AC", "!KO", "!MS", "!ME", "!MJ",
    "!MD", "!KM", "!IS", "!IB", "!IK", "!IKB", "!MX", "!MN", "!LT", "!PT", "!TA", "!KTA",
    "!AIS", "!RF", "!RP", "!MGY", "!R2F", "!HS",
    "キルケ", "安南", "天竺", "煙", "打歩", "成禁", "強欲", "複玉", "マドラシ",
]

STANDARD = ["FU", "KY", "KE", "GI", "KI", "KA", "HI", "TO", "NY", "NK", "NG", "UM", "RY"]
HAND = ["FU", "KY", "KE", "GI", "KI", "KA", "HI"]

# Catalogue codes a definition may start from.
CATALOGUE = [
    "ZE", "WA", "DA", "TL", "FE", "KN", "CM", "GR", "FL", "AL", "ZB", "TR", "L5", "R4", "R5",
    "R6", "MN", "R2", "QU", "NR", "CR", "ZR", "RS", "EM", "PR", "CE", "AM", "GH", "LO", "LI",
    "RO", "NE", "EH", "SP", "EA", "RL", "MS", "DL", "SI", "TT", "ND", "HA", "PA", "VA", "LE",
    "SH", "MA", "MO", "FR", "OR", "IM", "DU", "BPM", "BF2", "BF3", "CSS", "CSZ", "CKR", "CHO",
    "CMK", "CDO", "CMH", "CCN", "CHN", "CJG", "COG", "CHE", "PTS", "PHR", "PHJ", "PTK", "PHG",
    "PHC", "PKG", "PHK", "CHI", "CKA", "CKI", "CGI", "CRY", "CUM", "CKY", "PSS", "PHO", "PRY",
    "PUM", "PHI", "PKA", "PJG", "POG", "PSZ", "THO", "TTR", "TKJ", "TLU", "TRU", "TTK", "TKT",
    "TTB", "TKR", "DHR", "DMG", "DSC", "DMJ", "DNK", "DBJ",
]

ATTRS = ["", "", "", "", "", "@H", "@@H", "@@HR", "@@R", "@U", "@N", "@.", "@X", "@P"]

MOVE_PARTS = [
    "+1+2", "-1+2", "+0-1", "+0-1R", "+1+1R2", "*12", "*11R", "*01", "*02S2", "*11G",
    "*01C", "*01P", "*11J", "*01K", "+2+0S2", "+0+0", "+8+8", "-8-8R", "*88", "*00",
    "=KA", "=KN", "=GH", "=SS", "+1+2L", "+1+2S", "+1+2R9", "*1", "*12X", "+A+1", "++1",
    "+1+2Q", "=ZZ", "=RS", "*13R", "*23L",
]

SQUARE_OBJECTS = ["PD", "RK", "PT"]


def square(rng):
    return f"{rng.randint(1, 9)}{rng.randint(1, 9)}"


def move_text(rng):
    parts = [rng.choice(MOVE_PARTS) for _ in range(rng.randint(1, 3))]
    return "{" + "|".join(parts) + "}"


def fairy_definitions(rng, count):
    """Option lines defining fairy pieces; returns (lines, board codes)."""
    lines, codes = [], []
    for n in range(1, count + 1):
        roll = rng.random()
        if roll < 0.6:
            code = rng.choice(CATALOGUE)
            attr = rng.choice(ATTRS)
            text = f"F{n}={code}{attr}"
            if rng.random() < 0.15:
                text += move_text(rng)
            board = code
            if "N" in attr:
                board = "N" + code
        elif roll < 0.8:
            code = f"X{chr(ord('A') + n)}"
            text = f"F{n}=F*/{code}:{'甲乙丙丁戊己庚辛壬'[n - 1]}{rng.choice(ATTRS)}{move_text(rng)}"
            board = code
        else:
            code = rng.choice(CATALOGUE)
            text = f"F{n}={code}{rng.choice(ATTRS)}#{rng.randint(0, 3)}"
            board = code
        lines.append("/E" + text)
        codes.append(board)
    if rng.random() < 0.05:
        # A promoted form given explicitly.
        lines.append(f"/EP1={rng.choice(CATALOGUE)}")
    return lines, codes


def chameleon_definitions(rng):
    lines = [f"/EF{rng.randint(1, 3)}=CX"]
    pairs = rng.choice([
        "CX1{=KI>GI},CX2{=GI>KI}",
        "CX1{=HI>KA},CX2{=KA>HI}",
        "CX1{=KN>FE},CX2{=FE>WA},CX3{=WA>KN}",
        "CX1{=KI>GI},CX2{=GI>KE}",
        "CX1:甲{=KI>KI}",
        "CX1{=KI}",
        "CX5{=KI>GI}",
    ])
    lines.append("/ECX=" + pairs)
    return lines, ["CX1", "CX2"]


def e_option(rng):
    keys = [
        lambda: f"PRMD={square(rng)}", lambda: f"ROCK={square(rng)},{square(rng)}",
        lambda: f"PIT={square(rng)}", lambda: "PRMD+=" + square(rng), lambda: "ROCK-",
        lambda: f"MHEH={rng.randint(-1, 5000)}", lambda: f"MYEH={rng.randint(0, 99)}",
        lambda: f"SM={rng.choice(['0', '100M', '1G', '4000M', '300M'])}",
        lambda: f"XXD={rng.randint(0, 5)}", lambda: f"TD={rng.randint(0, 6)}",
        lambda: "PL", lambda: "NSAM", lambda: "WFS", lambda: "WFS-",
        lambda: "MOVES=" + rng.choice(["--", "--2", "**", "76歩", "同", "55飛<**", "**-55",
                                       "同-**", "v51玉", "○打", "--3 76歩", "55成", "[I12]"]),
        lambda: "MOVES+=" + rng.choice(["--", "**", "11玉"]),
    ]
    return "/E" + ",".join(rng.choice(keys)() for _ in range(rng.randint(1, 2)))


def other_option(rng):
    return rng.choice([
        lambda: f"/L{rng.choice([0, 1, 2, 3, 10, -1, -2, -3, -4])}",
        lambda: "/M" + rng.choice(["HE", "YE", "HE=10", "YE=2MB", "HAS", "YAS", "-", "HE-",
                                   "YE2=5", "HE,YE", "-1,-2"]),
        lambda: "/H" + rng.choice(["HPPA", "HMPC", "HMPC=3:4", "HMPC2=2", "HPC=1", "YMSPA",
                                   "YCPA", "YWCPA", "HRPA", "YMPC2=1:3", "HCPA:2", "DSQC=2",
                                   "DSQC_TD=4", "NSMT", "HHPC", "YHPC", "ZR_TMMP=3"]),
        lambda: "/X" + rng.choice(["A", "C", "D", "L1", "L*", "L0", "O", "P", "P3", "S", "T",
                                   "V", "V3", "X01", "X02", "X04", "X08", "XZZ", "AS"]),
        lambda: "/T" + rng.choice(["", "1", "2", "3A", "-", "A", "Q"]),
        lambda: "/B" + rng.choice(["2", "M"]),
    ])()


# Conditions the retro stipulations accept.
RETRO_CONDITIONS = ["!NP", "!ANP", "!F", "!AF", "!SF", "!JD", "!NPL", "!NMO", "!US", "!GR",
                    "!AS", "!AC", "!PWC", "!KO", "!MGY", "!R2F", "!HS", "打歩", "成禁"]


def rule_line(rng):
    stip, kind = rng.choice(STIPULATIONS)
    pool = RETRO_CONDITIONS if kind == "retro" else CONDITIONS
    conds = rng.sample(pool, rng.choice([0, 0, 1, 1, 2, 3]))
    rule = stip + "".join(conds)
    if rng.random() < 0.05:
        rule += f"位置[{square(rng)}]"
    return rule, kind, conds


def end_mark(rng, kind):
    n = rng.randint(1, 5)
    if kind == "retro":
        return f"#-{rng.randint(0, 2)}+{rng.randint(0, 3)}"
    if kind == "even":
        n = rng.choice([2, 4])
    mark = f"#{n}"
    if rng.random() < 0.1:
        mark = f"##{n}"
    if kind == "plus1":
        mark += "+1"
    return mark


# Ranks a piece needs to have a move from, as the attacker sees them.
FAR_RANKS = {"FU": 1, "KY": 1, "KE": 2}


def placed(rng, code, attacker):
    """A square where a standard piece is not dead."""
    while True:
        f, r = rng.randint(1, 9), rng.randint(1, 9)
        far = FAR_RANKS.get(code, 0)
        if (attacker and r > far) or (not attacker and r < 10 - far):
            return f"{f}{r}"


def pieces(rng, codes, count, attacker=True, used=None):
    out, used = [], set() if used is None else used
    for _ in range(count):
        code = rng.choice(codes)
        sq = placed(rng, code, attacker)
        if sq in used:
            continue
        used.add(sq)
        out.append(sq + code)
    return out, used


def generate_problem(rng):
    lines = []
    fairy = []
    roll = rng.random()
    if roll < 0.45:
        defs, fairy = fairy_definitions(rng, rng.randint(1, 3))
        lines += defs
    elif roll < 0.52:
        defs, fairy = chameleon_definitions(rng)
        lines += defs
    for _ in range(rng.choice([0, 0, 1, 2])):
        lines.append(rng.choice([e_option, other_option, other_option])(rng))
    if rng.random() < 0.7:
        lines.append(f"/L{rng.choice([1, 2, 3])}")

    rule, kind, _ = rule_line(rng)
    attacker_codes = STANDARD + fairy * 3
    king = square(rng)
    hi, used = pieces(rng, attacker_codes, rng.randint(1, 4))
    while king in used:
        king = square(rng)
    used.add(king)
    yo = [king + "OU"]
    more, used = pieces(rng, STANDARD + fairy, rng.randint(0, 3), attacker=False, used=used)
    yo += more
    if rng.random() < 0.2:
        sq = square(rng)
        if sq not in used:
            hi.append(sq + rng.choice(["OU", "GY"]))
    if rng.random() < 0.1:
        sq = square(rng)
        if sq not in used:
            hi.append(sq + rng.choice(SQUARE_OBJECTS))
    hand = ""
    if rng.random() < 0.6:
        hand = "+" + "".join(rng.choice(HAND) + (str(rng.randint(2, 3)) if rng.random() < 0.2 else "")
                             for _ in range(rng.randint(1, 3)))
    yo_hand = rng.choice(["", "+", "+", "+", "+0", "+0", "+0", "+*", "+FU", "+KI2", "+HI", "+KAKE"])
    text = f"{rule} {''.join(hi)} {hand}, {''.join(yo)} {yo_hand} {end_mark(rng, kind)}"
    lines.append(text)
    return "\n".join(lines) + "\n"


MUTATIONS_INSERT = ["+", ",", "#", ".", "-", "$", '"', "「", "『", "N", "0", "9", "*", "\\",
                    "\x82", "\xff", "/", "@", "{", "}", "　", "歩", "玉", "##", "#-", "+1"]


def malformed(rng):
    text = generate_problem(rng)
    for _ in range(rng.randint(1, 4)):
        roll = rng.random()
        pos = rng.randint(0, max(0, len(text) - 1))
        if roll < 0.3:
            text = text[:pos] + text[pos + rng.randint(1, 4):]
        elif roll < 0.6:
            text = text[:pos] + rng.choice(MUTATIONS_INSERT) + text[pos:]
        elif roll < 0.7:
            text = text[:pos]
        elif roll < 0.8:
            text = text[:pos] + "11FU" * rng.randint(100, 400) + text[pos:]
        elif roll < 0.9:
            text = "「" + "題" * rng.randint(100, 300) + "」" + text
        else:
            text = text[:pos] + text[pos:pos + 20] * rng.randint(2, 30) + text[pos:]
    return text


def option_heavy(rng):
    lines = [rng.choice([e_option, other_option])(rng) for _ in range(rng.randint(1, 4))]
    return "\n".join(lines) + "\n" + generate_problem(rng)


def mutate_save_file(rng, data):
    """A save file with its binary part (or, now and then, its text) damaged."""
    data = bytearray(data)
    start = data.find(b"\x1a") + 1
    if rng.random() < 0.15:
        start = 0
    for _ in range(rng.randint(1, 6)):
        roll = rng.random()
        pos = rng.randint(start, max(start, len(data) - 1))
        if roll < 0.5:
            data[pos] = rng.randint(0, 255)
        elif roll < 0.7:
            del data[pos:]
        elif roll < 0.85:
            del data[pos:pos + rng.randint(1, 16)]
        else:
            data[pos:pos] = bytes(rng.randint(0, 255) for _ in range(rng.randint(1, 16)))
    return bytes(data)


def encode(text):
    out = bytearray()
    for ch in text:
        if ord(ch) < 0x100 and ord(ch) >= 0x80:
            out.append(ord(ch))  # raw byte
        else:
            out += ch.encode("cp932", errors="replace")
    return bytes(out)


# ---------------------------------------------------------------------------
# Differential problems
# ---------------------------------------------------------------------------

# Condition families: rule words, fairy definitions (F-code, catalogue code),
# and the longest line (in plies) of a plain-rule twin. A twin leaves the
# condition out where it cannot matter: the two sides hold no piece of a
# common kind (promoted forms included) and the line is too short for like
# pieces to meet. An exchange needs both on the board, so a Messigny twin may
# be two plies long (a piece captured at the first ply can only be dropped in
# the reply); under Madrasi and Isardam that drop already counts, so one ply.
FAMILIES = {
    "messigny": {"words": ["!MS", "!ME", "!MJ"], "twin": 2},
    "madrasi": {"words": ["マドラシ", "!KM"], "twin": 1, "no_check": ["", "", "!NMO", "!MNO"]},
    "isardam": {"words": ["!IS", "!IB", "!IK", "!IKB"], "twin": 1},
    "neighbours": {"words": ["!TM", "!HM", "!N2", "!NK", "!AN", "!AH", "!TK"], "objects": True},
    "orphan": {"words": [""], "fairy": ["OR", "FR"], "hand_free": True},
    "hoppers": {"words": ["", "!MD", "!N2"], "fairy": ["PA", "VA", "LE", "GH", "LO", "SI", "LI", "RO", "DL",
                                                   "EA", "SP", "MS", "HA"], "objects": True},
    "lions": {"words": ["", "キルケ", "!AC"], "fairy": ["CSS", "PSS", "PHJ", "PTK", "LI"]},
    "imitator": {"words": [""], "fairy": ["IM"]},
    "tenjiku": {"words": ["天竺"]},
    "captures": {"words": ["キルケ", "!AC", "!PWC", "!AD", "!AA", "!ZA", "!RF"]},
    "takemake": {"words": ["!TA", "!KTA", "!AIS"]},
    "plain": {"words": ["", "打歩", "!NP", "!F", "!JD", "!KO", "!MX", "!MN", "!LT", "!PT"], "objects": True},
}

# Base kinds with their promoted forms, for sides without a common kind.
KIND_GROUPS = [["FU", "TO"], ["KY", "NY"], ["KE", "NK"], ["GI", "NG"], ["KI"], ["KA", "UM"], ["HI", "RY"]]

DIFF_STIPULATIONS = [("協力詰", 1), ("協力詰", 2), ("協力詰", 2), ("協力詰", 3), ("協力ステイルメイト", 1),
                     ("協力ステイルメイト", 2), ("最善詰", 1), ("最善詰", 3)]


def near_pieces(rng, codes, count, king, attacker, used):
    """count pieces, most of them within three squares of the king."""
    out = []
    kf, kr = int(king[0]), int(king[1])
    for _ in range(count):
        code = rng.choice(codes)
        for _ in range(20):
            sq = placed(rng, code, attacker)
            if rng.random() < 0.3 or (abs(int(sq[0]) - kf) <= 3 and abs(int(sq[1]) - kr) <= 3):
                break
        if sq not in used:
            used.add(sq)
            out.append(sq + code)
    return out, used


def differential_problem(rng, family):
    """(problem text, plain-rule twin text or None) of a random small problem."""
    kind = FAMILIES[family]
    lines, fairy = [], []
    for n, code in enumerate(rng.sample(kind.get("fairy", []), min(2, len(kind.get("fairy", [])))), 1):
        lines.append(f"/EF{n}={code}")
        fairy.append(code)
    word, extra = rng.choice(kind["words"]), rng.choice(kind.get("no_check", [""]))
    twin = kind.get("twin") and rng.random() < 0.5
    stip, plies = rng.choice([s for s in DIFF_STIPULATIONS if s[1] <= kind["twin"]] if twin else DIFF_STIPULATIONS)
    if twin:
        groups = KIND_GROUPS[:]
        rng.shuffle(groups)
        cut = rng.randint(2, 5)
        hi_kinds = [k for g in groups[:cut] for k in g]
        yo_kinds = [k for g in groups[cut:] for k in g]
        hi_hand_kinds = [k for g in groups[:cut] for k in g[:1]]
        yo_hand_kinds = [k for g in groups[cut:] for k in g[:1]]
    else:
        hi_kinds = yo_kinds = STANDARD + fairy * 3
        hi_hand_kinds = yo_hand_kinds = HAND
    # The king mostly near the top edge, the pieces mostly round it, so that
    # mates and stalemates are near and the rules of the family come into play.
    king = f"{rng.randint(1, 9)}{rng.choice([1, 1, 2, 2, 3, 4, 5])}"
    used = {king}
    hi, used = near_pieces(rng, hi_kinds, rng.randint(2, 5), king, True, used)
    yo_more, used = near_pieces(rng, yo_kinds, rng.randint(0, 4), king, False, used)
    if kind.get("objects") and rng.random() < 0.5:
        for _ in range(rng.randint(1, 3)):
            sq = square(rng)
            if sq not in used:
                used.add(sq)
                hi.append(sq + rng.choice(SQUARE_OBJECTS))
    hand = ""
    if rng.random() < 0.8:
        hand = "+" + "".join(rng.choice(hi_hand_kinds) for _ in range(rng.randint(1, 3)))
    yo_hand = "+0"
    if not kind.get("hand_free") and rng.random() < 0.3:
        yo_hand = "+" + rng.choice(yo_hand_kinds)
    board = f"{''.join(hi)} {hand}, {king}OU{''.join(yo_more)} {yo_hand} #{plies}"
    text = "\n".join(lines + [f"{stip}{word}{extra} {board}"]) + "\n"
    twin_text = "\n".join(lines + [f"{stip}{extra} {board}"]) + "\n" if twin and word else None
    return text, twin_text


STATS = re.compile(r"検出解数：([\d,]+)\s+(\S+)\s*$")
SOLUTION = re.compile(r"まで \d+手|^不詰|^余詰|^変化|^早詰|^詰みません")


def result_lines(text, solutions_only=False):
    """What a run decided: its solution and remark lines and its closing count
    and verdict (progress lines, times, sizes and the option echo left out)."""
    lines, verdict = [], None
    for line in re.split(r"[\r\n]", ESCAPE.sub("", text)):
        m = STATS.search(line)
        if m and not m.group(2).endswith("MB"):
            verdict = m.groups()
            continue
        if "解析時間" in line or "展開局面数" in line or not line.strip() or line.strip() == "/XA":
            continue
        if solutions_only and not SOLUTION.search(line.strip()):
            continue
        lines.append(re.sub(r"[\d,]+MB", "MB", line))
    return lines + [f"verdict {verdict}"]


def run_differential(args):
    """The problem as it is, with /XA, and its plain twin: every answer alike."""
    index, binary, family, text, twin, limit = args
    work = tempfile.mkdtemp(prefix="zd")
    try:
        cwd = os.getcwd()
        os.chdir(work)
        try:
            runs = {}
            for name, body in (("p", text), ("xa", "/XA\n" + text), ("twin", twin)):
                if body is None:
                    continue
                with open(name + ".txt", "wb") as f:
                    f.write(encode(body))
                runs[name] = runner.run(binary, name + ".txt", limit)
        finally:
            os.chdir(cwd)
        out, code, seconds, timed_out, _ = runs["p"]
        verdict = classify(out, code, timed_out)
        report = out
        for name, solutions_only in (("xa", False), ("twin", True)):
            if verdict or name not in runs:
                continue
            other, code2, _, timed_out2, _ = runs[name]
            verdict = classify(other, code2, timed_out2)
            if verdict is None and not timed_out and not timed_out2 and (
                    code2 != code or result_lines(other, solutions_only) != result_lines(out, solutions_only)):
                verdict = f"{name}-differs"
            if verdict:
                report = out + f"\n======== {name} ========\n" + other
        return index, family, text, verdict, code, seconds, report
    finally:
        shutil.rmtree(work, ignore_errors=True)


def differential(args):
    families = list(FAMILIES) if args.family == "all" else args.family.split(",")
    rng = random.Random(args.seed)
    jobs = []
    for family in families:
        for _ in range(args.count):
            text, twin = differential_problem(rng, family)
            jobs.append((len(jobs), os.path.abspath(args.binary), family, text, twin, args.limit))
    tally, faults = {}, 0
    with multiprocessing.Pool(args.jobs) as pool:
        for index, family, text, verdict, code, seconds, report in pool.imap_unordered(run_differential, jobs):
            t = tally.setdefault(family, {"runs": 0, "twins": 0})
            t["runs"] += 1
            t["twins"] += jobs[index][4] is not None
            if verdict is None:
                continue
            t[verdict] = t.get(verdict, 0) + 1
            faults += 1
            stem = os.path.join(args.out, f"{verdict}_{family}_{args.seed}_{index}")
            with open(stem + ".txt", "wb") as f:
                f.write(encode(text))
            with open(stem + ".out", "w") as f:
                f.write(report)
            print(f"{verdict:14} {family:10} exit {code} {seconds:6.1f}s {stem}.txt", flush=True)
    for family, t in tally.items():
        print(f"{family:10} " + "  ".join(f"{k} {v}" for k, v in t.items()))
    print("faults:", faults or "none")
    return 1 if faults else 0


# ---------------------------------------------------------------------------
# Running
# ---------------------------------------------------------------------------

SANITIZER = re.compile(r"AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:")


def classify(text, code, timed_out):
    if SANITIZER.search(text):
        return "sanitizer"
    if timed_out:
        # A search that keeps counting positions is only slow; one that stops
        # counting has hung.
        counts = re.findall(r"(?:解析|展開)局面数：([\d,]+)", text)
        last = int(counts[-1].replace(",", "")) if counts else 0
        return "slow" if last >= 1000 else "hang"
    if code is not None and code < 0:
        return f"signal{-code}"
    if code == 255:
        return "assert"
    if code not in (0, 1, 2, 9):
        return f"exit{code}"
    return None


ESCAPE = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def normalised(text):
    """The printed result without the progress lines, times and sizes."""
    lines = []
    for line in re.split(r"[\r\n]", ESCAPE.sub("", text)):
        if "解析時間" in line or "ERROR" in line or not line.strip():
            continue
        lines.append(re.sub(r"\d+MB", "MB", line))
    return lines


def run_one(args):
    index, binary, data, limit, other = args
    work = tempfile.mkdtemp(prefix="zs")
    try:
        # A save file is resumed with /R; anything else is a problem file.
        resume = data.startswith(b";zorp")
        name = "ZR000.zrs" if resume else "p.txt"
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        cwd = os.getcwd()
        os.chdir(work)
        try:
            text, code, seconds, timed_out, _ = runner.run(binary, "/R" + name if resume else name, limit)
            verdict = classify(text, code, timed_out)
            if other and not resume and verdict is None and code == 0 and seconds < limit / 4:
                # The same problem through the other build must print the same.
                text2, code2, _, timed_out2, _ = runner.run(other, "p.txt", limit)
                if not timed_out2 and (code2 != code or normalised(text2) != normalised(text)):
                    verdict = "differs"
                    text += "\n======== other build ========\n" + text2
        finally:
            os.chdir(cwd)
        return index, data, verdict, code, seconds, text
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build-debug", "zorp"))
    ap.add_argument("--count", type=int, default=500)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--limit", type=float, default=15.0)
    ap.add_argument("--out", default="/tmp/zorp-stress")
    ap.add_argument("--kind", default="all",
                    choices=["all", "problem", "option", "malformed", "resume", "differential"])
    ap.add_argument("--family", default="all", help="condition families of --kind differential, comma-separated")
    ap.add_argument("--save", help="a save file to damage for --kind resume")
    ap.add_argument("--replay", nargs="*")
    ap.add_argument("--compare", help="a second binary (the Release build) whose output must agree")
    ap.add_argument("--refusals", action="store_true", help="list the messages of refused runs")
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    other = os.path.abspath(args.compare) if args.compare else None
    os.makedirs(args.out, exist_ok=True)

    if args.kind == "differential":
        sys.exit(differential(args))
    rng = random.Random(args.seed)
    if args.replay:
        jobs = [(i, binary, open(p, "rb").read(), args.limit, other) for i, p in enumerate(args.replay)]
    elif args.kind == "resume":
        seed = open(args.save, "rb").read()
        jobs = [(i, binary, mutate_save_file(rng, seed), args.limit, None) for i in range(args.count)]
    else:
        makers = {"problem": [generate_problem], "option": [option_heavy], "malformed": [malformed],
                  "all": [generate_problem, generate_problem, option_heavy, malformed]}[args.kind]
        jobs = [(i, binary, encode(rng.choice(makers)(rng)), args.limit, other) for i in range(args.count)]

    counts = {}
    exits = {}
    refusals = {}
    with multiprocessing.Pool(args.jobs) as pool:
        for index, data, verdict, code, seconds, text in pool.imap_unordered(run_one, jobs):
            exits[code] = exits.get(code, 0) + 1
            if code == 1:
                m = re.search(r"(？？？\s*|zorp: )(\S+)", text)
                key = m.group(2)[:40] if m else "(no message)"
                refusals[key] = refusals.get(key, 0) + 1
                if args.refusals and refusals[key] <= 2:
                    print("refused:", key, data.decode("cp932", "replace").replace("\n", " | "))
            if args.replay:
                print(f"{verdict or 'ok':10} exit {code} {seconds:6.1f}s {args.replay[index]}", flush=True)
            if verdict is None:
                continue
            counts[verdict] = counts.get(verdict, 0) + 1
            stem = os.path.join(args.out, f"{verdict}_{args.seed}_{index}")
            with open(stem + ".txt", "wb") as f:
                f.write(data)
            with open(stem + ".out", "w") as f:
                f.write(text)
            print(f"{verdict:10} exit {code} {seconds:6.1f}s {stem}.txt", flush=True)
    print("exit codes:", dict(sorted(exits.items(), key=lambda kv: str(kv[0]))))
    if args.refusals:
        for key, n in sorted(refusals.items(), key=lambda kv: -kv[1]):
            print(f"{n:5} {key}")
    print("faults:", counts or "none")


if __name__ == "__main__":
    main()
