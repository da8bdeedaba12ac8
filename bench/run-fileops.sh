#!/usr/bin/env bash
# Copy benchmark of the file-operation engine against cp -a + sync, rsync -a + sync and gio copy
# + sync: 10,000 files of 4 KB and one big file, on one file system (disk to disk) and across
# two (a tmpfs to the disk); then the cost of progress reporting (a listener against none).
# Every peer is followed by a sync of the target file system (sync -f), as the engine makes its
# copy durable before it reports done; all figures come from this one run.
# Usage: bench/run-fileops.sh   (env: BIG_MB=2048 size of the big file, SMALL_COUNT=10000,
#        RUNS=3 runs per small case, BIG_RUNS=1, BENCH_DIR=/var/tmp/xz-fileops-bench on the disk,
#        OVERHEAD_ROUNDS=5, BUILD_DIR=build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BIG_MB=${BIG_MB:-2048}
SMALL_COUNT=${SMALL_COUNT:-10000}
RUNS=${RUNS:-3}
BIG_RUNS=${BIG_RUNS:-1}
OVERHEAD_ROUNDS=${OVERHEAD_ROUNDS:-5}
BENCH_DIR=${BENCH_DIR:-/var/tmp/xz-fileops-bench}

# Peers from Debian's packages.
missing=()
command -v rsync >/dev/null || missing+=(rsync)
command -v gio >/dev/null || missing+=(libglib2.0-bin)
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

[ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --target fileopsbench >/dev/null
BENCH=$(realpath "$BUILD_DIR/fileopsbench")

# The tmpfs the cross-device sources live on: our own mount when we may mount, else /dev/shm.
mkdir -p "$BENCH_DIR"
TMPFS=$BENCH_DIR/tmpfs
mkdir -p "$TMPFS"
MOUNTED=0
if mount -t tmpfs -o size=$((BIG_MB * 2 + 512))m tmpfs "$TMPFS" 2>/dev/null; then
    MOUNTED=1
else
    TMPFS=/dev/shm/xz-fileops-bench
    mkdir -p "$TMPFS"
fi
cleanup() {
    rm -rf "$BENCH_DIR/dst" "$TMPFS/src" "$TMPFS/dst"
    if [ "$MOUNTED" -eq 1 ]; then umount "$BENCH_DIR/tmpfs"; fi
}
trap cleanup EXIT

# Sources: a folder of small files and one big file of random data, on the disk and the tmpfs.
make_sources() {
    local dir=$1
    [ -f "$dir/.complete-$SMALL_COUNT-$BIG_MB" ] && return
    rm -rf "$dir" && mkdir -p "$dir/small"
    python3 - "$dir/small" "$SMALL_COUNT" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    with open(os.path.join(folder, "file%05d.dat" % i), "wb") as f:
        f.write(os.urandom(4096))
PY
    head -c $((BIG_MB * 1024 * 1024)) /dev/urandom >"$dir/big.bin"
    touch "$dir/.complete-$SMALL_COUNT-$BIG_MB"
}
make_sources "$BENCH_DIR/src"
make_sources "$TMPFS/src"

now() { echo "$EPOCHREALTIME"; }

# run_tool TOOL SOURCE DST: one copy of SOURCE into the fresh folder DST, made durable.
run_tool() {
    local tool=$1 src=$2 dst=$3
    case $tool in
    xingzhou) "$BENCH" copy "$src" "$dst" >/dev/null ;;
    cp) cp -a "$src" "$dst/" && sync -f "$dst" ;;
    rsync) rsync -a "$src" "$dst/" && sync -f "$dst" ;;
    gio)
        if [ -d "$src" ]; then
            mkdir "$dst/$(basename "$src")"
            gio copy -P --preserve "$src"/* "$dst/$(basename "$src")/"
        else
            gio copy -P --preserve "$src" "$dst/"
        fi
        sync -f "$dst"
        ;;
    esac
}

# best_time TOOL SOURCE DST RUNS: the best wall time in seconds of RUNS fresh copies.
best_time() {
    local tool=$1 src=$2 dst=$3 runs=$4 best="" start end t
    for _ in $(seq "$runs"); do
        rm -rf "$dst" && mkdir -p "$dst" && sync -f "$dst"
        start=$(now)
        run_tool "$tool" "$src" "$dst"
        end=$(now)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    rm -rf "$dst"
    echo "$best"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

TOOLS=(xingzhou cp rsync gio)
scenario() {
    local title=$1 src=$2 dst=$3 runs=$4
    declare -A t=()
    echo "== $title"
    for tool in "${TOOLS[@]}"; do t[$tool]=$(best_time "$tool" "$src" "$dst" "$runs"); done
    printf "  %-10s %9s %12s %8s\n" tool "best s" "x cp+sync" "x gio"
    for tool in "${TOOLS[@]}"; do
        printf "  %-10s %9s %12s %8s\n" "$tool" "${t[$tool]}" "$(ratio "${t[$tool]}" "${t[cp]}")" \
            "$(ratio "${t[$tool]}" "${t[gio]}")"
    done
}

DISK_FS=$(stat -f -c %T "$BENCH_DIR")
echo "target: $BENCH_DIR ($DISK_FS); tmpfs sources: $TMPFS; big file ${BIG_MB} MiB"
scenario "$SMALL_COUNT files of 4 KB, one file system ($DISK_FS to $DISK_FS)" \
    "$BENCH_DIR/src/small" "$BENCH_DIR/dst" "$RUNS"
scenario "$SMALL_COUNT files of 4 KB, tmpfs to $DISK_FS" "$TMPFS/src/small" "$BENCH_DIR/dst" "$RUNS"
scenario "one file of ${BIG_MB} MiB, one file system ($DISK_FS to $DISK_FS)" \
    "$BENCH_DIR/src/big.bin" "$BENCH_DIR/dst" "$BIG_RUNS"
scenario "one file of ${BIG_MB} MiB, tmpfs to $DISK_FS" "$TMPFS/src/big.bin" "$BENCH_DIR/dst" \
    "$BIG_RUNS"

# Progress reporting: the same copies with a listener and without one, tmpfs to tmpfs so that
# the disk's ups and downs do not hide a CPU cost.
echo "== progress reporting (tmpfs to tmpfs, best of $OVERHEAD_ROUNDS each, alternating)"
mkdir -p "$TMPFS/dst"
printf "  %-22s %s\n" "$SMALL_COUNT small files" \
    "$("$BENCH" overhead "$TMPFS/src/small" "$TMPFS/dst" "$OVERHEAD_ROUNDS")"
printf "  %-22s %s\n" "${BIG_MB} MiB file" \
    "$("$BENCH" overhead "$TMPFS/src/big.bin" "$TMPFS/dst" "$OVERHEAD_ROUNDS")"
