#!/usr/bin/env bash
# Copy benchmark of the file-operation engine against cp -a + sync, rsync -a + sync and gio copy
# + sync: 10,000 files of 4 KB and one big file, on one file system (disk to disk) and across
# two (a tmpfs to the disk); then the cost of progress reporting (a listener against none).
# Every peer is followed by a sync of the target file system (sync -f), as the engine makes its
# copy durable before it reports done; all figures come from this one run.
# Usage: bench/run-fileops.sh   (env: BIG_MB=2048 size of the big file, SMALL_COUNT=10000,
#        RUNS=5 rounds per small case, BIG_RUNS=3, BENCH_DIR=/var/tmp/xz-fileops-bench on the disk,
#        OVERHEAD_ROUNDS=7, BUILD_DIR=build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BIG_MB=${BIG_MB:-2048}
SMALL_COUNT=${SMALL_COUNT:-10000}
RUNS=${RUNS:-5}
BIG_RUNS=${BIG_RUNS:-3}
OVERHEAD_ROUNDS=${OVERHEAD_ROUNDS:-7}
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

# copy_command TOOL SOURCE DST: the shell command of one copy of SOURCE into DST, made durable.
copy_command() {
    local tool=$1 src=$2 dst=$3
    case $tool in
    xingzhou) echo "'$BENCH' copy '$src' '$dst' >/dev/null" ;;
    cp) echo "cp -a '$src' '$dst/' && sync -f '$dst'" ;;
    rsync) echo "rsync -a '$src' '$dst/' && sync -f '$dst'" ;;
    gio)
        if [ -d "$src" ]; then
            local into="$dst/$(basename "$src")"
            echo "mkdir '$into' && gio copy -P --preserve '$src'/* '$into/' && sync -f '$dst'"
        else
            echo "gio copy -P --preserve '$src' '$dst/' && sync -f '$dst'"
        fi
        ;;
    esac
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# scenario TITLE SOURCE DST RUNS: RUNS rounds, each copying once with every tool in turn (so
# the load of other processes falls on all of them alike) into a fresh DST; prints the best
# wall time and the best CPU time (user + system, children included) of each tool with their
# ratios to cp -a + sync and to gio copy.
TOOLS=(xingzhou cp rsync gio)
scenario() {
    local title=$1 src=$2 dst=$3 runs=$4 timing wall user sys cpu
    declare -A w=() c=()
    timing=$(mktemp)
    echo "== $title (best of $runs)"
    for _ in $(seq "$runs"); do
        for tool in "${TOOLS[@]}"; do
            rm -rf "$dst" && mkdir -p "$dst" && sync -f "$dst"
            /usr/bin/time -f "%e %U %S" -o "$timing" bash -c "$(copy_command "$tool" "$src" "$dst")"
            read -r wall user sys < <(tail -1 "$timing")
            cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
            if [ -z "${w[$tool]:-}" ] || less "$wall" "${w[$tool]}"; then w[$tool]=$wall; fi
            if [ -z "${c[$tool]:-}" ] || less "$cpu" "${c[$tool]}"; then c[$tool]=$cpu; fi
        done
    done
    rm -rf "$dst" "$timing"
    printf "  %-10s %8s %10s %7s   %8s %10s %7s\n" tool "wall s" "x cp+sync" "x gio" "cpu s" \
        "x cp+sync" "x gio"
    for tool in "${TOOLS[@]}"; do
        printf "  %-10s %8s %10s %7s   %8s %10s %7s\n" "$tool" "${w[$tool]}" \
            "$(ratio "${w[$tool]}" "${w[cp]}")" "$(ratio "${w[$tool]}" "${w[gio]}")" \
            "${c[$tool]}" "$(ratio "${c[$tool]}" "${c[cp]}")" "$(ratio "${c[$tool]}" "${c[gio]}")"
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
echo "  $SMALL_COUNT small files: $("$BENCH" overhead "$TMPFS/src/small" "$TMPFS/dst" "$OVERHEAD_ROUNDS")"
echo "  ${BIG_MB} MiB file: $("$BENCH" overhead "$TMPFS/src/big.bin" "$TMPFS/dst" "$OVERHEAD_ROUNDS")"
