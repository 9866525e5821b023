#!/usr/bin/env bash
# Measures a base revision against the working tree in one run. The base is checked out in a temporary git
# worktree with the working tree's bench/ copied over its own, so the same benchmark sources measure both;
# both are Release builds and read the same res/ (the base's is a link to the working tree's). The frame
# programs (bench_frame's floor and synthetic frame, bench_gameframe) run base and head at once on X servers
# of their own, taking turns every few frames, so both meet the same machine; bench_loadgraphics runs base
# and head in turn. Each is pinned to two CPUs and run on all CPUs, in ROUNDS rounds. One table shows every
# benchmark's fastest round for both, the change and its spread: for the frame programs the median of the
# rounds' paired changes and their range, for the others the fastest rounds' change and the larger of both
# sides' spreads (changes inside it are noise). Then picture_hash plays its sd, hd and title scenes in both
# builds; the run fails unless every hash matches. BASE_VIDEO and HEAD_VIDEO (gl or soft) set ZEB_VIDEO for
# each side, so that one revision measures one renderer against the other (bench/compare.sh HEAD with
# BASE_VIDEO=gl HEAD_VIDEO=soft); sides on different renderers show their hashes without comparing them.
# Usage: bench/compare.sh <base-rev>. Environment: ROUNDS (default 2), PIN_CPUS (default 0,1), JOBS (build
# jobs, default 4), BUILD_CPUS (taskset list for the builds, default any), BASE_VIDEO, HEAD_VIDEO.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: bench/compare.sh <base-rev>" >&2
    exit 2
fi
root=$(git rev-parse --show-toplevel)
cd "$root"
base_rev=$1
base_sha=$(git rev-parse --verify --quiet "$base_rev^{commit}") || {
    echo "compare: no revision $base_rev" >&2
    exit 2
}
rounds=${ROUNDS:-2}
pin_cpus=${PIN_CPUS:-0,1}
jobs=${JOBS:-4}
pinned_label=$(awk -F, '{ print NF }' <<<"$pin_cpus")
targets=(bench_frame bench_gameframe bench_loadgraphics picture_hash)

work=$(mktemp -d /tmp/bench-compare.XXXXXX)
base_tree="$work/base"
cleanup() {
    git -C "$root" worktree remove --force "$base_tree" >/dev/null 2>&1 || true
    git -C "$root" worktree prune
    rm -rf "$work"
}
trap cleanup EXIT

# Runs a command with its output in a log, which is shown when the command fails.
logged() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        echo "compare: failed: $*" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
}

# Builds run on the CPUs BUILD_CPUS names (taskset), else on any.
build() {
    local source=$1 dir=$2
    shift 2
    local pin=()
    [ -n "${BUILD_CPUS:-}" ] && pin=(taskset -c "$BUILD_CPUS")
    logged "$work/cmake-$(basename "$source").log" "${pin[@]}" cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=Release
    logged "$work/build-$(basename "$source").log" "${pin[@]}" cmake --build "$dir" -j"$jobs" --target "$@"
}

head_note=""
[ -n "$(git status --porcelain --untracked-files=no)" ] && head_note=" with uncommitted changes"
echo "base: $base_rev ($(git rev-parse --short "$base_sha")), head: the working tree at" \
    "$(git rev-parse --short HEAD)$head_note"

echo "building head in build/"
build "$root" "$root/build" "${targets[@]}" kazgen
bash scripts/make-res.sh build

echo "building base in $base_tree"
git worktree add --detach --quiet "$base_tree" "$base_sha"
rm -rf "$base_tree/bench"
cp -r "$root/bench" "$base_tree/bench"
rm -rf "$base_tree/res"
ln -s "$root/res" "$base_tree/res"
build "$base_tree" "$base_tree/build" "${targets[@]}"

bin_dir() { [ "$1" = base ] && echo "$base_tree/build/bench" || echo "$root/build/bench"; }
# The renderer a side runs on: env ZEB_VIDEO=<its choice>, or nothing.
video_env() {
    local video
    [ "$1" = base ] && video=${BASE_VIDEO:-} || video=${HEAD_VIDEO:-}
    [ -n "$video" ] && echo "ZEB_VIDEO=$video" || true
}

# One benchmark program on one side and CPU set: its JSON results go to json/<program>.<cpus>.<side>.<round>.
# Runs in the background when asked to; the caller waits.
run_bench() {
    local side=$1 cpus=$2 round=$3 program=$4
    shift 4
    local out="$work/json/$program.$cpus.$side.$round.json"
    local pin=()
    [ "$cpus" = all ] || pin=(taskset -c "$pin_cpus")
    logged "$out.log" env $(video_env "$side") "${pin[@]}" "$root/tests/own-xserver.sh" \
        "$(bin_dir "$side")/$program" --benchmark_out="$out" --benchmark_out_format=json "$@"
}

# One side of a paired run. A program that fails hands on no end mark, and its partner would wait for the
# baton for ever: so the side hands one on itself when it ends (after a program's own end mark it is never
# read).
run_side() {
    local side=$1 partner=$2
    shift 2
    local status=0
    (BENCH_TURNS="$fifos/$side:$fifos/$partner" run_bench "$side" "$@") || status=1
    printf e >"$fifos/$partner"
    return $status
}

# The frame programs run base and head at once, taking turns every few frames (bench/turns.h), so that both
# meet the same machine; first names the side that holds the first baton.
run_paired() {
    local first=$1 cpus=$2 round=$3 program=$4
    shift 4
    echo "  $program: base and head in turns, $first first, $cpus CPUs"
    local fifos="$work/turns"
    rm -rf "$fifos"
    mkdir "$fifos"
    mkfifo "$fifos/base" "$fifos/head"
    # The shell holds both FIFOs open until the end, so the first baton stays in its FIFO until read.
    exec 7<>"$fifos/base" 8<>"$fifos/head"
    printf b >"$fifos/$first"
    run_side base head "$cpus" "$round" "$program" "$@" &
    local base_job=$!
    run_side head base "$cpus" "$round" "$program" "$@" &
    local head_job=$!
    local status=0
    wait "$base_job" || status=1
    wait "$head_job" || status=1
    exec 7>&- 8>&-
    [ $status -eq 0 ] || exit 1
}

mkdir -p "$work/json"
# Base and head take turns at going first: the order flips at every step of a round and every step's order
# flips from one round to the next, so that in an even number of rounds each side goes first equally often.
for round in $(seq "$rounds"); do
    echo "round $round of $rounds ($((SECONDS / 60)) min $((SECONDS % 60)) s in)"
    step=0
    for program in bench_frame bench_gameframe bench_loadgraphics; do
        args=()
        [ "$program" = bench_frame ] && args=(--benchmark_filter='Floor|Frame')
        for cpus in "$pinned_label" all; do
            if [ $(((step + round) % 2)) -eq 1 ]; then sides=(base head); else sides=(head base); fi
            step=$((step + 1))
            if [ "$program" = bench_loadgraphics ]; then
                for side in "${sides[@]}"; do
                    echo "  $program: $side, $cpus CPUs"
                    run_bench "$side" "$cpus" "$round" "$program" "${args[@]}"
                done
            else
                run_paired "${sides[0]}" "$cpus" "$round" "$program" "${args[@]}"
            fi
        done
    done
done

echo
python3 - "$work/json" "$pinned_label" <<'EOF'
import glob, json, os, re, statistics, sys

folder, pinned = sys.argv[1], sys.argv[2]
to_ms = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
programs = ["bench_frame", "bench_gameframe", "bench_loadgraphics"]
paired = {"bench_frame", "bench_gameframe"}
times = {}  # (program, name, cpus, side) -> {round: ms}, None for a run that failed
order = []  # (program, name) in the programs' own order
for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
    program, cpus, side, round_ = os.path.basename(path)[: -len(".json")].split(".")
    with open(path) as f:
        results = json.load(f)["benchmarks"]
    for r in results:
        if r.get("run_type", "iteration") != "iteration":
            continue
        name = re.sub(r"/(min_time:[0-9.]+|iterations:[0-9]+|real_time|manual_time)", "", r["name"])
        if r.get("label"):
            name += " (" + r["label"] + ")"
        if (program, name) not in order:
            order.append((program, name))
        value = None if r.get("error_occurred") else r["real_time"] * to_ms[r["time_unit"]]
        times.setdefault((program, name, cpus, side), {})[int(round_)] = value

def valid(values):
    return values and all(v is not None for v in values.values())

def spread(values):
    return (max(values) - min(values)) / min(values) * 100 if min(values) > 0 else 0.0

def change(new, old):
    return (new - old) / old * 100

# Paired programs: the change is the median of the rounds' changes, each between two runs that took turns,
# and the spread column shows the lowest and highest of them. Others: the fastest rounds' change and the
# larger of both sides' spreads.
rows = [("benchmark", "CPUs", "base ms", "head ms", "change %", "spread %")]
for program, name in sorted(order, key=lambda k: programs.index(k[0])):
    for cpus in (pinned, "all"):
        base = times.get((program, name, cpus, "base"))
        head = times.get((program, name, cpus, "head"))
        show = lambda v: "%.2f" % min(v.values()) if valid(v) else "error"
        shown_change = noise = ""
        if valid(base) and valid(head) and min(base.values()) > 0:
            if program in paired:
                rounds = sorted(set(base) & set(head))
                changes = [change(head[r], base[r]) for r in rounds]
                shown_change = "%+.1f" % statistics.median(changes)
                if len(changes) > 1:
                    noise = "%+.1f..%+.1f" % (min(changes), max(changes))
            else:
                shown_change = "%+.1f" % change(min(head.values()), min(base.values()))
                if len(base) > 1:
                    noise = "%.1f" % max(spread(list(base.values())), spread(list(head.values())))
        label = program.replace("bench_", "") + ": " + name
        rows.append((label, cpus, show(base), show(head), shown_change, noise))
widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
for i, row in enumerate(rows):
    cells = [row[0].ljust(widths[0])] + [row[c].rjust(widths[c]) for c in range(1, len(row))]
    print("  ".join(cells))
    if i == 0:
        print("  ".join("-" * w for w in widths))
EOF

echo
echo "picture identity (picture_hash, all CPUs; $((SECONDS / 60)) min $((SECONDS % 60)) s in)"
status=0
for scene in sd hd title; do
    # Base and head play at once: nothing here is timed.
    for side in base head; do
        env $(video_env "$side") "$root/tests/own-xserver.sh" "$(bin_dir "$side")/picture_hash" "$scene" \
            >"$work/picture.$scene.$side.log" 2>&1 &
    done
    wait || true
    hashes=()
    for side in base head; do
        log="$work/picture.$scene.$side.log"
        hashes+=("$(grep -E "^picture $scene " "$log" | tail -n 1 || true)")
        if [ -z "${hashes[-1]}" ]; then
            echo "  picture_hash $scene ($side) printed no hash:" >&2
            tail -n 5 "$log" >&2
        fi
    done
    if [ "${BASE_VIDEO:-}" != "${HEAD_VIDEO:-}" ]; then
        echo "  $scene: base (${BASE_VIDEO:-chosen}) ${hashes[0]#picture $scene }, head (${HEAD_VIDEO:-chosen})" \
            "${hashes[1]#picture $scene }"
    elif [ -n "${hashes[0]}" ] && [ "${hashes[0]}" = "${hashes[1]}" ]; then
        echo "  $scene: ${hashes[0]#picture $scene }"
    else
        echo "  $scene: base '${hashes[0]}', head '${hashes[1]}'"
        status=1
    fi
done
if [ $status -eq 0 ]; then
    echo "picture identity: PASS"
else
    echo "picture identity: FAIL"
fi
exit $status
