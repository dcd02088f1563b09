#!/usr/bin/env bash
# The program's frame in the sample mission at 1280x720, this tree's Release build beside another build of
# the program (an earlier commit's, built in its own worktree), in one run on the same X server and the same
# software rasteriser, pinned to the cores given with as many rasteriser threads. A frame's time is the
# difference between a long and a short run divided by the frames between them, so start-up, loading and the
# wait on the loading screen cancel out. Repetitions interleaved; medians.
#   bash scripts/bench-frame-before-after.sh <other build dir> [cores [short long repetitions]]
# e.g. bash scripts/bench-frame-before-after.sh ../wt-old/build/release 0,1 200 500 5
set -euo pipefail
source "$(dirname "$0")/common.sh"
OTHER=${1:?usage: $0 <other build dir> [cores [short-frames long-frames repetitions]]}
CORES=${2:-0,1}
SHORT=${3:-200}
LONG=${4:-500}
REPS=${5:-5}
if ! [[ "$SHORT" =~ ^[0-9]+$ && "$LONG" =~ ^[0-9]+$ && "$REPS" =~ ^[0-9]+$ ]] || ((LONG <= SHORT || REPS < 1)); then
    echo "usage: $0 <other build dir> [cores [short-frames long-frames repetitions]], long > short" >&2
    exit 2
fi
OTHER=$(cd "$OTHER" && pwd)
if [ ! -x "$OTHER/main/kelvaran" ] || [ ! -d "$OTHER/game/data" ]; then
    echo "$OTHER holds no built program and game folder (main/kelvaran, game/data)" >&2
    exit 2
fi
THREADS=$(taskset -c "$CORES" nproc)

bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build/release" --target kelvaran kelvaran_game -j "$JOBS" >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cat >"$WORK/inner.sh" <<'EOF'
set -euo pipefail
NOW=$1 OTHER=$2 WORK=$3 CORES=$4 THREADS=$5 SHORT=$6 LONG=$7 REPS=$8
export KELVARAN_MISSION=1 KELVARAN_LAN_COMMANDS=1 KELVARAN_UNPACED=1 SDL_VIDEODRIVER=x11 LP_NUM_THREADS=$THREADS

# The loading screen waits for Play: Return is pressed four times a second (no game command is bound to it).
press_play() { for _ in $(seq 1 480); do echo "key Return down"; sleep 0.1; echo "key Return up"; sleep 0.15; done; }

# Runs the build in $1 for $2 frames from its game folder, each run on a fresh profile; prints its wall time.
run() {
    local build=$1 frames=$2 fifo="$WORK/keys" presser start end
    rm -f "$fifo" && mkfifo "$fifo"
    rm -rf "$WORK/xdg" && mkdir -p "$WORK/xdg"
    press_play >"$fifo" 2>/dev/null &
    presser=$!
    start=$(date +%s.%N)
    (cd "$build/game/data" && XDG_DATA_HOME="$WORK/xdg" KELVARAN_FRAME_LIMIT=$frames \
        taskset -c "$CORES" "$build/main/kelvaran" <"$fifo" >/dev/null 2>&1) || true
    end=$(date +%s.%N)
    kill "$presser" 2>/dev/null || true
    wait "$presser" 2>/dev/null || true
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

for rep in $(seq 1 "$REPS"); do
    now_short=$(run "$NOW" "$SHORT")
    other_short=$(run "$OTHER" "$SHORT")
    now_long=$(run "$NOW" "$LONG")
    other_long=$(run "$OTHER" "$LONG")
    echo "$now_short $now_long $other_short $other_long" >>"$WORK/results"
    echo "repetition $rep: this tree ${now_short}s/${now_long}s, the other ${other_short}s/${other_long}s" >&2
done
EOF
xvfb-run -a -s "-screen 0 1280x720x24" bash "$WORK/inner.sh" "$ROOT/build/release" "$OTHER" "$WORK" "$CORES" \
    "$THREADS" "$SHORT" "$LONG" "$REPS"

python3 - "$WORK/results" "$SHORT" "$LONG" "$CORES" <<'EOF'
import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
extra = int(sys.argv[3]) - int(sys.argv[2])
now = statistics.median((r[1] - r[0]) / extra for r in rows)
other = statistics.median((r[3] - r[2]) / extra for r in rows)
print(f"mission frame at 1280x720 on cores {sys.argv[4]}: this tree {now * 1000:.1f} ms ({1 / now:.1f} fps), "
      f"the other build {other * 1000:.1f} ms ({1 / other:.1f} fps), ratio {now / other:.2f} "
      f"(medians of {len(rows)})")
EOF
