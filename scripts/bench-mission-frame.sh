#!/usr/bin/env bash
# The mission frame as a player sees it, beside the peer engine drawing the same scene, on the same software
# rasteriser in one run: Kelvaran_mission_draw_bench (the boss chunk's fight, its per-pass table and a bare
# full-screen quad) and Godot 3 (tests/integration/bench/peer-godot) on the scene that run wrote, at 1280x720
# and 1920x1080, pinned to the cores given with as many rasteriser threads. Repetitions interleaved; medians.
#   bash scripts/bench-mission-frame.sh [cores [repetitions]]     e.g. 0,1 or 0-3; default 0,1 and 5
set -euo pipefail
source "$(dirname "$0")/common.sh"
CORES=${1:-0,1}
REPS=${2:-5}
if ! [[ "$CORES" =~ ^[0-9]+([,-][0-9]+)*$ && "$REPS" =~ ^[0-9]+$ ]] || ((REPS < 1)); then
    echo "usage: $0 [cores [repetitions]], cores as taskset takes them (0,1 or 0-3)" >&2
    exit 2
fi
# The rasteriser's threads: one per core given.
THREADS=$(taskset -c "$CORES" nproc)

bash "$ROOT/scripts/setup.sh"
# A build folder of its own: the run command's build/release is configured without the tests, where the
# benchmarks live.
cmake -S "$ROOT" -B "$ROOT/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_BUILD_TESTS=ON \
    -DMX_BUILD_BENCHES=ON >/dev/null
cmake --build "$ROOT/build/bench" --target Kelvaran_mission_draw_bench -j "$JOBS" >/dev/null
BENCH="$ROOT/build/bench/tests/integration/Kelvaran_mission_draw_bench"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The peer's project is copied: its first run writes into the project folder.
cp -r "$ROOT/tests/integration/bench/peer-godot" "$WORK/peer"

cat >"$WORK/inner.sh" <<'EOF'
set -euo pipefail
BENCH=$1 WORK=$2 CORES=$3 THREADS=$4 REPS=$5
export LP_NUM_THREADS=$THREADS MX_TEST_TMP=$WORK/tmp
mkdir -p "$MX_TEST_TMP"
for rep in $(seq 1 "$REPS"); do
    for size in 1280x720 1920x1080; do
        scene="$WORK/scene-$size"
        # The heap on huge pages, as the launcher starts the program's engine.
        GLIBC_TUNABLES=glibc.malloc.hugetlb=1 KELVARAN_RENDER_SIZE=$size KELVARAN_PEER_SCENE=$scene taskset -c "$CORES" "$BENCH" \
            --benchmark_format=json --benchmark_out="$WORK/ours-$size-$rep.json" >/dev/null 2>"$WORK/ours.log" ||
            { tail -20 "$WORK/ours.log" >&2; exit 1; }
        # The peer gets the same heap: the rasteriser's own memory is the same in both.
        GLIBC_TUNABLES=glibc.malloc.hugetlb=1 LIBGL_ALWAYS_SOFTWARE=1 taskset -c "$CORES" godot3 --path "$WORK/peer" --resolution "$size" -- \
            "scene=$scene" 2>/dev/null | sed -n "s/^peer frame \([0-9.]*\) ms.*/$size $rep \1/p" >>"$WORK/peer.txt"
        echo "repetition $rep at $size done" >&2
    done
done
EOF
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$WORK/inner.sh" "$BENCH" "$WORK" "$CORES" "$THREADS" "$REPS"

python3 - "$WORK" "$REPS" "$CORES" <<'EOF'
import json, statistics, sys
work, reps, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3]
peer = {}
for line in open(f"{work}/peer.txt"):
    size, rep, ms = line.split()
    peer.setdefault(size, []).append(float(ms))
for size in ("1280x720", "1920x1080"):
    whole, quad, passes = [], [], {}
    for rep in range(1, reps + 1):
        runs = {b["name"].split("/")[0]: b for b in json.load(open(f"{work}/ours-{size}-{rep}.json"))["benchmarks"]}
        whole.append(runs["BM_MissionFrame_Whole"]["real_time"])
        quad.append(runs["BM_MissionFrame_BareFullScreenQuad"]["real_time"])
        for key, value in runs["BM_MissionFrame_Passes"].items():
            if key.endswith("_pct"):
                passes.setdefault(key[:-4], []).append(value)
    ours, floor = statistics.median(whole), statistics.median(quad)
    godot = statistics.median(peer.get(size, [float("nan")]))
    print(f"{size} on cores {cores}: frame {ours:.1f} ms ({1000 / ours:.1f} fps), {ours / floor:.1f}x a bare quad "
          f"({floor:.2f} ms); Godot 3 {godot:.1f} ms; ours/Godot {ours / godot:.2f} (medians of {reps})")
    shares = sorted(((statistics.median(v), k) for k, v in passes.items()), reverse=True)
    print("  passes, share of their sum: " + ", ".join(f"{k} {v:.1f} %" for v, k in shares if v >= 1.0))
EOF
