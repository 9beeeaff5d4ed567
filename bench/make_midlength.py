#!/usr/bin/env python3
"""Makes the benchmark's set of random mid-length mates (bench/midlength/).

Random direct-mate positions (the defender's king near its edge, a few pieces of
both sides round it, a small hand for the attacker and every other piece in the
defender's hand) are solved with a zorp binary announced as mates in 21 without
the cook search (/ENSAM, which makes the first look quick); a candidate whose
length is 9 to 21 moves is solved again announced at that length with the whole
verification and kept when it verifies at that length (no short mate, no other
verdict) within the time limit. Each kept problem is written as
bench/midlength/mNNN.txt and listed with its length in bench/midlength.txt.

The set in the tree was made once, with the binary of the time, by
    bench/make_midlength.py --binary build/zorp --seed 22 --count 100 --limit 20 --jobs 4
and is kept as it is: run it again only to make a new set.
"""
import argparse
import multiprocessing
import os
import random
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import run as runner  # noqa: E402
import stress  # noqa: E402

OUT_DIR = os.path.join(HERE, "midlength")
LIST_FILE = os.path.join(HERE, "midlength.txt")

# The full set of one game, by base kind.
PIECE_SET = {"FU": 18, "KY": 4, "KE": 4, "GI": 4, "KI": 4, "KA": 2, "HI": 2}
PROMOTED = {"TO": "FU", "NY": "KY", "NK": "KE", "NG": "GI", "UM": "KA", "RY": "HI"}
ATTACKER_KINDS = ["FU", "FU", "KY", "KE", "GI", "KI", "KI", "KA", "HI", "TO", "UM", "RY", "NG"]
DEFENDER_KINDS = ["FU", "FU", "FU", "KY", "KE", "GI", "KI", "KA", "HI", "TO"]
HAND_KINDS = ["FU", "KY", "KE", "GI", "KI", "KA", "HI"]
SHORTEST, LONGEST = 9, 21


def hand_text(counts):
    return "".join(k + (str(n) if n > 1 else "") for k, n in counts.items() if n > 0)


def candidate(rng):
    """The board and hands of one random position, as a problem line without
    its end mark, or None when the pieces run out."""
    king = f"{rng.randint(1, 9)}{rng.choice([1, 1, 1, 2, 2, 3])}"
    used = {king}
    hi, used = stress.near_pieces(rng, ATTACKER_KINDS, rng.randint(2, 5), king, True, used)
    yo, used = stress.near_pieces(rng, DEFENDER_KINDS, rng.randint(1, 5), king, False, used)
    left = dict(PIECE_SET)
    for placed in hi + yo:
        kind = PROMOTED.get(placed[2:], placed[2:])
        left[kind] -= 1
    hand = {}
    for _ in range(rng.randint(1, 3)):
        kind = rng.choice(HAND_KINDS)
        hand[kind] = hand.get(kind, 0) + 1
        left[kind] -= 1
    if min(left.values()) < 0:
        return None
    return f"最善詰 {''.join(hi)} +{hand_text(hand)}, {king}OU{''.join(yo)} +{hand_text(left)}"


def solved_length(binary, line, moves, limit, options=""):
    """The length of the mate the binary prints for the problem announced at
    moves, else None."""
    work = tempfile.mkdtemp(prefix="zm")
    try:
        path = os.path.join(work, "p.txt")
        with open(path, "wb") as f:
            f.write(stress.encode(f"{options}{line} #{moves}\n"))
        text, code, _, timed_out, _ = runner.run(binary, path, limit)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    verdict, length, _ = runner.summary(text)
    if timed_out or code != 0 or verdict != "詰" or length is None:
        return None
    return length


def try_one(args):
    binary, seed, index, limit = args
    rng = random.Random(f"{seed}-{index}")
    line = candidate(rng)
    if line is None:
        return index, None, None
    length = solved_length(binary, line, LONGEST, limit / 2, "/ENSAM\n")
    if length is None or not SHORTEST <= length <= LONGEST:
        return index, None, None
    if solved_length(binary, line, length, limit) != length:
        return index, None, None
    return index, line, length


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(os.path.dirname(HERE), "build", "zorp"))
    ap.add_argument("--seed", type=int, default=22)
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--limit", type=float, default=30.0)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--tries", type=int, default=200000)
    args = ap.parse_args()
    binary = os.path.abspath(args.binary)
    os.makedirs(OUT_DIR, exist_ok=True)
    kept = {}
    jobs = ((binary, args.seed, i, args.limit) for i in range(args.tries))
    with multiprocessing.Pool(args.jobs) as pool:
        for index, line, length in pool.imap(try_one, jobs, chunksize=4):
            if line is None:
                continue
            kept[index] = (line, length)
            print(f"{len(kept):3} try {index}: {length} moves", flush=True)
            if len(kept) >= args.count:
                pool.terminate()
                break
    listing = ["# problem file (in bench/midlength)   known length",
               f"# made by bench/make_midlength.py --seed {args.seed} --count {args.count} --limit {args.limit:g}"]
    for n, index in enumerate(sorted(kept)[:args.count], 1):
        line, length = kept[index]
        name = f"m{n:03d}.txt"
        with open(os.path.join(OUT_DIR, name), "wb") as f:
            f.write(stress.encode(f"; random mid-length mate (seed {args.seed}, try {index})\n{line} #{length}\n"))
        listing.append(f"{name:36} {length}")
    with open(LIST_FILE, "w") as f:
        f.write("\n".join(listing) + "\n")


if __name__ == "__main__":
    main()
