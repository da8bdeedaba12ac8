#!/usr/bin/env bash
# The search window searching '*' (everything, hidden entries and folders included) over /usr
# and over a generated tree of a million files, against xingzhou-find with the same criteria
# in the same run. Prints the window's total time and its ratio to the command line's, the
# longest block of the window's user-interface thread, the delay from the first match to its
# row in the list, and memory per hit. The longest block is given in wall time and in the
# user-interface thread's CPU time (the difference is time spent waiting for a processor). Each side runs RUNS times after one warm-up (median).
# Usage: bench/run-searchui.sh [DIR...]   (env: RUNS=3, BENCH_DIR=/tmp/xz-searchui-bench,
#        TREE_FILES=1000000, BUILD_DIR=build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-3}
BENCH_DIR=${BENCH_DIR:-/tmp/xz-searchui-bench}
TREE_FILES=${TREE_FILES:-1000000}
export QT_QPA_PLATFORM=offscreen
[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target searchuibench xingzhou-find >/dev/null
BENCH=$BUILD_DIR/searchuibench
XF=$BUILD_DIR/xingzhou-find
DIRS=("$@")
if [ ${#DIRS[@]} -eq 0 ]; then
    mkdir -p "$BENCH_DIR"
    "$BENCH" make "$BENCH_DIR/tree" "$TREE_FILES"
    DIRS=(/usr "$BENCH_DIR/tree")
fi

field() { sed -n "s/.*\b$1=\([0-9.-]*\).*/\1/p" <<<"$2"; }
median() { sort -n | sed -n "$(((RUNS + 1) / 2))p"; }

# The window's mask "*" becomes "***"; its attribute boxes start in the third state, which
# lets hidden, system and folder entries through.
cli() { "$XF" --name '***' --hidden ignore --directory ignore --system ignore --readonly ignore \
    --location "$1"; }

printf '%-28s %9s %9s %9s %7s %9s %9s %9s %9s\n' folder hits cli_ms window_ms ratio \
    max_block block_cpu first_hit B/hit_rss
for dir in "${DIRS[@]}"; do
    cli "$dir" >/dev/null 2>&1 || true
    "$BENCH" window "$dir" >/dev/null 2>&1
    cli_times=()
    lines=()
    for ((r = 0; r < RUNS; r++)); do
        start=$(date +%s%N)
        cli "$dir" >/dev/null 2>&1 || true
        cli_times+=("$(( ($(date +%s%N) - start) / 1000000 ))")
        lines+=("$("$BENCH" window "$dir" 2>/dev/null)")
    done
    cli_ms=$(printf '%s\n' "${cli_times[@]}" | median)
    line=$(for l in "${lines[@]}"; do echo "$(field total_ms "$l") $l"; done | sort -n |
        sed -n "$(((RUNS + 1) / 2))p" | cut -d' ' -f2-)
    worst_block=$(for l in "${lines[@]}"; do field max_block_ms "$l"; done | sort -n | tail -1)
    worst_cpu=$(for l in "${lines[@]}"; do field max_event_cpu_ms "$l"; done | sort -n | tail -1)
    worst_first=$(for l in "${lines[@]}"; do field first_hit_ms "$l"; done | sort -n | tail -1)
    hits=$(field hits "$line")
    cli_hits=$(cli "$dir" 2>/dev/null | wc -l)
    window_ms=$(field total_ms "$line")
    printf '%-28s %9s %9s %9s %7s %9s %9s %9s %9s\n' "$dir" "$hits" "$cli_ms" "$window_ms" \
        "$(awk -v a="$window_ms" -v b="$cli_ms" 'BEGIN{printf "%.2fx", (b > 0 ? a / b : 0)}')" \
        "$worst_block" "$worst_cpu" "$worst_first" "$(field rss_bytes_per_hit "$line")"
    echo "  (xingzhou-find hits: $cli_hits; hit table alone: $(field model_bytes_per_hit "$line") B/hit)"
done
