#!/usr/bin/env python3
"""Benchmark: solve classic problems with the Release binary and print a table.

The problems and their known lengths are listed in bench/problems.txt (files in
bench/problems); --midlength runs the random mid-length mates of
bench/midlength.txt instead (made by bench/make_midlength.py). The program needs
a terminal, so each run gets a pseudo-terminal of its own.

--passes splits each run by the passes the program announces (main proof, short
mates, variation short mates, printing, cooks) into positions and seconds per
pass, with totals per pass at the end. --compare B runs a second binary on each
problem right after the first and prints both splits and the ratio of totals.

--check (with --passes) exits 1 when a split does not account for a run: no
final count is read, its passes' positions do not add up to it, or a proven
problem shows no verification pass.

Usage: bench/run.py [--binary build/zorp] [--limit SECONDS] [--midlength]
                    [--passes] [--compare OTHER] [--jobs N] [--check] [problems...]

A problem is a file, or a problem of the list named by its file name, with or
without .txt (muso_002_55).
"""
import argparse
import os
import pty
import re
import select
import signal
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


# What the program prints once the main search has its proof (the verification
# starts) or has ended without one, in CP932.
MAIN_SEARCH_END = [t.encode("cp932") for t in ("早詰の有無を確認", "早詰を検出", "余詰の有無を確認", "まで", "不詰")]


def run_bytes(binary, problem, limit, cwd=None, marks=None):
    """The program on a problem file under a pseudo-terminal of its own: the
    bytes it printed, exit code, seconds, whether it was killed at the limit,
    peak memory in MiB. With a list as marks, (offset, seconds) of every chunk
    read is appended to it."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            if cwd:
                os.chdir(cwd)
            os.environ["LC_ALL"] = "C"
            os.environ["ZORP_CHARSET"] = "CP932"  # the bytes are read as CP932
            os.execv(binary, [binary, problem])
        finally:
            os._exit(127)
    out = bytearray()
    start = time.monotonic()
    timed_out = False
    status = None
    usage = None
    while True:
        if not timed_out and time.monotonic() - start > limit:
            os.kill(pid, signal.SIGKILL)
            timed_out = True
        r, _, _ = select.select([fd], [], [], 0.2)
        if r:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                chunk = b""
            if chunk:
                if marks is not None:
                    marks.append((len(out), time.monotonic() - start))
                out += chunk
        waited, status, usage = os.wait4(pid, os.WNOHANG)
        if waited == pid:
            while True:
                r, _, _ = select.select([fd], [], [], 0.1)
                if not r:
                    break
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                out += chunk
            break
    os.close(fd)
    seconds = time.monotonic() - start
    return bytes(out), os.waitstatus_to_exitcode(status), seconds, timed_out, usage.ru_maxrss // 1024


def run(binary, problem, limit, marks=None):
    out, code, seconds, timed_out, peak = run_bytes(binary, problem, limit, marks=marks)
    return out.decode("cp932", errors="replace"), code, seconds, timed_out, peak


def listed_problems(listing="problems.txt", folder="problems"):
    known = {}
    with open(os.path.join(HERE, listing)) as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                known[os.path.join(HERE, folder, fields[0])] = int(fields[1])
    return known


def resolve_problem(name, known):
    """A problem file named on the command line: a path, or the name of a listed
    problem with or without its .txt. Anything else ends the run: the program
    would only fail to read it, and the row would look like a result."""
    if os.path.isfile(name):
        return name
    for path in known:
        base = os.path.basename(path)
        if name in (base, os.path.splitext(base)[0]):
            return path
    sys.exit(f"run.py: no problem file {name} (neither a path nor a problem of the list)")


# The announcements that open a pass, and the pass they open.
PASS_NAMES = ["main", "short", "variations", "printing", "cooks", "rerun"]
ANNOUNCEMENTS = [
    ("short", "早詰の有無を確認します".encode("cp932")),
    ("variations", "変化早詰を除去します".encode("cp932")),
    ("printing", "変化別詰・非限定を除去します".encode("cp932")),
    ("cooks", "余詰の有無を確認します".encode("cp932")),
    ("rerun", "で再実行します".encode("cp932")),
]
STATS_COUNT = re.compile("(?:展開|解析)局面数：([\\d,]+)".encode("cp932"))


def arrival(marks, offset):
    """Seconds at which the byte at offset arrived."""
    t = 0.0
    for start, when in marks:
        if start > offset:
            break
        t = when
    return t


def main_search_seconds(out, marks):
    """Seconds to the end of the main search, None when it did not end."""
    ends = [i for i in (out.find(t) for t in MAIN_SEARCH_END) if i >= 0]
    return arrival(marks, min(ends)) if ends else None


def split_passes(out, marks, seconds):
    """{pass: [positions, seconds]} of one run: a pass runs from its
    announcement to the next one (the main proof from the start); its positions
    are read from the statistics line printed before each announcement and at
    the end, its seconds from the time the announcement's bytes arrived."""
    events = []
    for name, text in ANNOUNCEMENTS:
        events += [(m.start(), name) for m in re.finditer(re.escape(text), out)]
    events.sort()

    def count_before(offset):
        last = 0
        for m in STATS_COUNT.finditer(out, 0, offset):
            last = int(m.group(1).replace(b",", b""))
        return last

    split = {}
    bounds = [(0, "main")] + events + [(len(out), None)]
    for (offset, name), (end, _) in zip(bounds, bounds[1:]):
        positions = count_before(end if _ is not None else len(out)) - count_before(offset)
        spent = (arrival(marks, end) if _ is not None else seconds) - arrival(marks, offset)
        entry = split.setdefault(name, [0, 0.0])
        entry[0] += positions
        entry[1] += spent
    return split


def summary(text):
    positions = None
    for m in re.finditer(r"(?:展開|解析)局面数：([\d,]+)", text):
        positions = int(m.group(1).replace(",", ""))
    length = None
    m = re.search(r"まで\s*(\d+)手", text)
    if m:
        length = int(m.group(1))
    if "不詰" in text:
        verdict = "不詰"
    elif "中断" in text:
        verdict = "中断"
    elif length is not None or "検討完了" in text:
        verdict = "詰"
    else:
        verdict = "?"
    return verdict, length, positions


def measure(binary, problem, limit):
    marks = []
    out, code, seconds, timed_out, peak = run_bytes(binary, problem, limit, marks=marks)
    text = out.decode("cp932", errors="replace")
    verdict, length, positions = summary(text)
    if timed_out:
        verdict = "timeout"
    return {"verdict": verdict, "length": length, "positions": positions, "seconds": seconds,
            "main": main_search_seconds(out, marks), "peak": peak, "code": code,
            "passes": split_passes(out, marks, seconds)}


def measure_pair(args):
    binaries, problem, limit = args
    return problem, [measure(b, problem, limit) for b in binaries]


def pass_cells(r):
    cells = []
    for name in PASS_NAMES[:5]:
        positions, spent = r["passes"].get(name, (0, 0.0))
        cells.append(f"{positions / 1e6:7.2f}M {spent:6.2f}s")
    return " ".join(cells)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "zorp"))
    ap.add_argument("--compare", help="a second binary, run on each problem after the first")
    ap.add_argument("--limit", type=float, default=120.0)
    ap.add_argument("--midlength", action="store_true", help="the random mid-length mates")
    ap.add_argument("--passes", action="store_true", help="positions and seconds per pass")
    ap.add_argument("--jobs", type=int, default=1, help="problems run at once (timings suffer above 1)")
    ap.add_argument("--check", action="store_true", help="exit 1 when a split does not account for its run")
    ap.add_argument("problems", nargs="*")
    args = ap.parse_args()
    known = listed_problems("midlength.txt", "midlength") if args.midlength else listed_problems()
    problems = [resolve_problem(p, known) for p in args.problems] or list(known)
    binaries = [args.binary] + ([args.compare] if args.compare else [])
    labels = ["A", "B"] if args.compare else [""]
    split = args.passes or args.compare
    if split:
        print(f"{'problem':16} {'bin':3} {'known':>5} {'found':>5} {'verdict':7} {'seconds':>8} {'positions':>11} "
              + " ".join(f"{name:>16}" for name in PASS_NAMES[:5]))
    else:
        print(f"{'problem':28} {'known':>5} {'found':>5} {'verdict':8} {'main s':>8} {'seconds':>8} "
              f"{'positions':>12} {'pos/s':>10} {'peak MiB':>8} exit")
    totals = [{"seconds": 0.0, "positions": 0, "passes": {}} for _ in binaries]
    unaccounted = []
    jobs = [(binaries, p, args.limit) for p in problems]
    if args.jobs > 1:
        import multiprocessing
        pool = multiprocessing.Pool(args.jobs)
        results = pool.imap(measure_pair, jobs)
    else:
        results = map(measure_pair, jobs)
    for p, runs in results:
        name = os.path.basename(p)
        for label, r, total in zip(labels, runs, totals):
            split_sum = sum(positions for positions, _ in r["passes"].values())
            if r["verdict"] == "詰" and (r["positions"] is None or split_sum != r["positions"]
                                        or set(r["passes"]) == {"main"}):
                unaccounted.append(f"{name} {label}".strip())
            total["seconds"] += r["seconds"]
            total["positions"] += r["positions"] or 0
            for pass_name, (positions, spent) in r["passes"].items():
                entry = total["passes"].setdefault(pass_name, [0, 0.0])
                entry[0] += positions
                entry[1] += spent
            if split:
                print(f"{name[:16]:16} {label:3} {known.get(os.path.abspath(p), '-'):>5} {r['length'] or '-':>5} "
                      f"{r['verdict']:7} {r['seconds']:8.2f} {r['positions'] if r['positions'] is not None else '-':>11} "
                      + pass_cells(r), flush=True)
            else:
                positions, seconds = r["positions"], r["seconds"]
                rate = f"{positions / seconds:,.0f}" if positions and seconds > 0 else "-"
                main_seconds = f"{r['main']:8.2f}" if r["main"] is not None else f"{'-':>8}"
                print(f"{name[:28]:28} {known.get(os.path.abspath(p), '-'):>5} {r['length'] or '-':>5} "
                      f"{r['verdict']:8} {main_seconds} {seconds:8.2f} {positions if positions is not None else '-':>12} "
                      f"{rate:>10} {r['peak']:8} {r['code']}", flush=True)
        if args.compare and (runs[0]["verdict"], runs[0]["length"]) != (runs[1]["verdict"], runs[1]["length"]):
            print(f"{name[:16]:16} answers differ between the binaries")
    if args.check and unaccounted:
        print("split does not account for:", " ".join(unaccounted))
        return 1
    if not split:
        return 0
    print()
    for label, binary, total in zip(labels, binaries, totals):
        print(f"{'total ' + label:20} {'':19} {total['seconds']:8.2f} {total['positions']:>11} "
              + pass_cells(total) + f"   {binary}")
    if args.compare and totals[1]["seconds"] > 0:
        a, b = totals
        print(f"A/B: seconds {a['seconds'] / b['seconds']:.2f}, positions "
              f"{a['positions'] / max(1, b['positions']):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
