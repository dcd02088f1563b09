#!/usr/bin/env bash
# The mission frame as a player sees it, beside the peer engine drawing the same scene, on the same software
# rasteriser in one run: Kelvaran_mission_draw_bench (the boss chunk's fight as the sample mission brings
# it, then the same fight under the 300-mob stress crowd; each with its per-pass table; and a bare
# full-screen quad) and Godot 3 (tests/integration/bench/peer-godot) on each scene that run wrote, at
# 1280x720 and 1920x1080, pinned to the cores given with as many rasteriser threads. Repetitions
# interleaved; medians. A repetition takes some six minutes on two cores.
#   bash scripts/bench-mission-frame.sh [cores [repetitions]]     e.g. 0,1 or 0-3; default 0,1 and 5
# PEER_FRAMES (default 60) is how many frames the peer times per run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
CORES=${1:-0,1}
REPS=${2:-5}
PEER_FRAMES=${PEER_FRAMES:-60}
if ! [[ "$CORES" =~ ^[0-9]+([,-][0-9]+)*$ && "$REPS" =~ ^[0-9]+$ && "$PEER_FRAMES" =~ ^[0-9]+$ ]] ||
    ((REPS < 1 || PEER_FRAMES < 1)); then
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
BENCH=$1 WORK=$2 CORES=$3 THREADS=$4 REPS=$5 PEER_FRAMES=$6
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
        for variant in sample crowd; do
            GLIBC_TUNABLES=glibc.malloc.hugetlb=1 LIBGL_ALWAYS_SOFTWARE=1 taskset -c "$CORES" godot3 --path "$WORK/peer" --resolution "$size" -- \
                "scene=$scene/$variant" "frames=$PEER_FRAMES" 2>/dev/null |
                sed -n "s/^peer frame \([0-9.]*\) ms.*/$variant $size $rep \1/p" >>"$WORK/peer.txt"
        done
        echo "repetition $rep at $size done" >&2
    done
done
EOF
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$WORK/inner.sh" "$BENCH" "$WORK" "$CORES" "$THREADS" "$REPS" "$PEER_FRAMES"

python3 - "$WORK" "$REPS" "$CORES" <<'EOF'
import json, statistics, sys
work, reps, cores = sys.argv[1], int(sys.argv[2]), sys.argv[3]
peer = {}
for line in open(f"{work}/peer.txt"):
    variant, size, rep, ms = line.split()
    peer.setdefault((variant, size), []).append(float(ms))
for size in ("1280x720", "1920x1080"):
    runs = [{b["name"].split("/")[0]: b for b in json.load(open(f"{work}/ours-{size}-{rep}.json"))["benchmarks"]}
            for rep in range(1, reps + 1)]
    floor = statistics.median(r["BM_MissionFrame_BareFullScreenQuad"]["real_time"] for r in runs)
    for variant, prefix in (("sample", "BM_MissionFrame"), ("crowd", "BM_MissionFrameCrowd")):
        ours = statistics.median(r[prefix + "_Whole"]["real_time"] for r in runs)
        draws = statistics.median(r[prefix + "_Whole"]["draws"] for r in runs)
        passes = {}
        for r in runs:
            for key, value in r[prefix + "_Passes"].items():
                if key.endswith("_pct"):
                    passes.setdefault(key[:-4], []).append(value)
        godot = statistics.median(peer.get((variant, size), [float("nan")]))
        print(f"{variant} {size} on cores {cores}: frame {ours:.1f} ms ({1000 / ours:.1f} fps), {draws:.0f} draws, "
              f"{ours / floor:.1f}x a bare quad ({floor:.2f} ms); Godot 3 {godot:.1f} ms; "
              f"ours/Godot {ours / godot:.2f} (medians of {reps})")
        shares = sorted(((statistics.median(v), k) for k, v in passes.items()), reverse=True)
        print("  passes, share of their sum: " + ", ".join(f"{k} {v:.1f} %" for v, k in shares if v >= 1.0))
EOF
