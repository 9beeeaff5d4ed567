#!/bin/sh
# The benchmark: each classic problem solved by the Release binary, with its
# time, the positions expanded and the positions per second, and whether the
# printed solution has the problem's known length.
#
#   bench/run.sh [path/to/zorp] [problem file ...]
#
# Without problem files, every problem of bench/problems.txt runs. The program
# needs a terminal on standard input; script(1) gives it one.
here=$(cd "$(dirname "$0")" && pwd)
zorp=${1:-$here/../build/zorp}
[ $# -gt 0 ] && shift
limit=${BENCH_TIMEOUT:-3600}
export LC_ALL=C.UTF-8

list() {
    if [ $# -gt 0 ]; then
        for f in "$@"; do grep "^$f " "$here/problems.txt" || echo "$f ?"; done
    else
        grep -v '^#' "$here/problems.txt"
    fi
}

printf '%-28s %7s %10s %14s %12s  %s\n' problem length seconds positions "per second" result
list "$@" | while read -r file length; do
    [ -n "$file" ] || continue
    out=$(mktemp)
    start=$(date +%s.%N)
    timeout "$limit" script -qec "'$zorp' '$here/problems/$file'" /dev/null </dev/null >"$out" 2>&1
    code=$?
    end=$(date +%s.%N)
    text=$(tr -d '\r' <"$out" | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g')
    rm -f "$out"
    positions=$(printf '%s' "$text" | grep -o '展開局面数：[0-9,]*' | tail -n 1 | sed 's/展開局面数：//; s/,//g')
    printed=$(printf '%s' "$text" | grep -o 'まで [0-9,]*手' | tail -n 1 | sed 's/まで //; s/手//; s/,//g')
    seconds=$(echo "$end - $start" | bc)
    rate=$(echo "scale=0; ${positions:-0} / ($seconds + 0.001)" | bc)
    if [ "$code" -eq 124 ]; then result="timed out"
    elif [ "$printed" = "$length" ]; then result="ok"
    else result="printed ${printed:-nothing}, exit $code"
    fi
    printf '%-28s %7s %10.2f %14s %12s  %s\n' "$file" "$length" "$seconds" "${positions:-?}" "$rate" "$result"
done
