#!/usr/bin/env python3
"""Benchmark: solve classic problems with the Release binary and print a table.

The problems and their known lengths are listed in bench/problems.txt (files in
bench/problems). The program needs a terminal, so each run gets a
pseudo-terminal of its own.
Usage: bench/run.py [--binary build/zorp] [--limit SECONDS] [problem files...]
"""
import argparse
import os
import pty
import re
import select
import signal
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


# What the program prints once the main search has its proof (the verification
# starts) or has ended without one, in CP932.
MAIN_SEARCH_END = [t.encode("cp932") for t in ("早詰の有無を確認", "早詰を検出", "余詰の有無を確認", "まで", "不詰")]


def run_bytes(binary, problem, limit, cwd=None, marks=None):
    """The program on a problem file under a pseudo-terminal of its own: the
    bytes it printed, exit code, seconds, whether it was killed at the limit,
    peak memory in MiB. With marks (a dict) given, marks["main"] is set to the
    seconds at which the main search ended."""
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
                out += chunk
                if marks is not None and "main" not in marks and any(t in out for t in MAIN_SEARCH_END):
                    marks["main"] = time.monotonic() - start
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


def listed_problems():
    known = {}
    with open(os.path.join(HERE, "problems.txt")) as f:
        for line in f:
            fields = line.split()
            if fields and not fields[0].startswith("#"):
                known[os.path.join(HERE, "problems", fields[0])] = int(fields[1])
    return known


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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "zorp"))
    ap.add_argument("--limit", type=float, default=120.0)
    ap.add_argument("problems", nargs="*")
    args = ap.parse_args()
    known = listed_problems()
    problems = args.problems or list(known)
    print(f"{'problem':28} {'known':>5} {'found':>5} {'verdict':8} {'main s':>8} {'seconds':>8} "
          f"{'positions':>12} {'pos/s':>10} {'peak MiB':>8} exit")
    for p in problems:
        marks = {}
        text, code, seconds, timed_out, peak = run(args.binary, p, args.limit, marks)
        main_seconds = f"{marks['main']:8.2f}" if "main" in marks else f"{'-':>8}"
        verdict, length, positions = summary(text)
        if timed_out:
            verdict = "timeout"
        rate = f"{positions / seconds:,.0f}" if positions and seconds > 0 else "-"
        print(f"{os.path.basename(p)[:28]:28} {known.get(os.path.abspath(p), '-'):>5} {length or '-':>5} "
              f"{verdict:8} {main_seconds} {seconds:8.2f} {positions if positions is not None else '-':>12} "
              f"{rate:>10} {peak:8} {code}")


if __name__ == "__main__":
    main()
