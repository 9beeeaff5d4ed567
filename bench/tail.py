#!/usr/bin/env python3
"""The position after the first N plies of a printed line, as a problem file.

Usage:
  bench/tail.py PROBLEM LINE N COUNT OUT

PROBLEM is a problem file (CP932), LINE a UTF-8 text with the moves of a line
as the program prints them (21金打 同玉<11 ...; the moves of several rows
may follow one another; まで and what follows it are ignored). Each of the first
N moves is replayed with the rules of bench/reference.py, which refuses a move
that is not legal there; OUT gets the position reached, with the stipulation
of PROBLEM and the move count COUNT. The line starts with the attacker's move;
for a direct mate N is even, so that the attacker is to move in OUT.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference as R  # noqa: E402


def problem_line(path):
    """The options before it and the stipulation line of a problem file."""
    options = []
    for row in open(path, "rb").read().decode("cp932").splitlines():
        row = row.strip()
        if not row or row.startswith(";"):
            continue
        if row.startswith("/"):
            options.append(row)
            continue
        return options, row
    sys.exit(f"{path}: no problem line")


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__.strip().split("\n\n")[1])
    path, line_path, plies, count, out = sys.argv[1:]
    plies = int(plies)
    options, row = problem_line(path)
    stip, _, rest = row.partition(" ")
    problem = R.parse_problem("# " + rest.rsplit("#", 1)[0] + "#1")
    text = open(line_path, encoding="utf-8").read()
    tokens = text.split("まで")[0].split()
    if len(tokens) < plies:
        sys.exit(f"{line_path}: {len(tokens)} moves, {plies} asked for")
    pos, prev = problem.pos, None
    for i, token in enumerate(tokens[:plies]):
        mv = R.parse_move(token, prev)
        side = R.ATT if i % 2 == 0 else R.DEF
        child = next((c for m, c, _, _ in R.legal_moves(pos, side) if m == mv), None) if mv else None
        if child is None:
            sys.exit(f"move {i + 1} ({token}) is not legal there")
        pos, prev = child, mv[0]
    tail = R.Problem("#", pos, 1).text()
    body = tail[len("# "):tail.rindex("#")] + "#" + count
    with open(out, "wb") as f:
        f.write(f"; {os.path.basename(path)} after {plies} plies\n".encode("cp932"))
        for o in options:
            f.write((o + "\n").encode("cp932"))
        f.write(f"{stip} {body}\n".encode("cp932"))
    print(f"{stip} {body}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
