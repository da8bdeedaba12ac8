#!/usr/bin/env bash
# Start and close times of the program with 0, 500, 2,000 and 5,000 saved tabs; the ratio is
# against the start with no tabs measured in the same run.
# Usage: bench/run-start.sh [tab counts...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
COUNTS=("$@")
[ ${#COUNTS[@]} -eq 0 ] && COUNTS=(500 2000 5000)
[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target xingzhou >/dev/null
base=$(python3 bench/starttabs.py "$BUILD_DIR/xingzhou" 0)
echo "$base"
base_s=$(sed -n 's/.*start_s=\([0-9.]*\).*/\1/p' <<<"$base")
for n in "${COUNTS[@]}"; do
    line=$(python3 bench/starttabs.py "$BUILD_DIR/xingzhou" "$n")
    s=$(sed -n 's/.*start_s=\([0-9.]*\).*/\1/p' <<<"$line")
    echo "$line ratio_to_no_tabs=$(python3 -c "print('%.1f' % ($s / max($base_s, 0.01)))")"
done
