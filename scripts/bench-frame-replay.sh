#!/usr/bin/env bash
# The program's whole frame in the sample mission at 1280x720, beside a replay of its own GL calls: one run
# of the program is captured by apitrace and replayed by glretrace on the same X server and the same GL
# (Mesa's software rasteriser without a GPU). A frame's time is the difference between a long and a short
# run divided by the frames between them, so start-up, loading and the trace's set-up calls cancel out.
# Medians of the repetitions, interleaved.
#   bash scripts/bench-frame-replay.sh [short-frames long-frames repetitions]
set -euo pipefail
source "$(dirname "$0")/common.sh"
SHORT=${1:-200}
LONG=${2:-260}
REPS=${3:-3}
if ! [[ "$SHORT" =~ ^[0-9]+$ && "$LONG" =~ ^[0-9]+$ && "$REPS" =~ ^[0-9]+$ ]] || ((LONG <= SHORT || REPS < 1)); then
    echo "usage: $0 [short-frames long-frames repetitions], whole numbers, long > short" >&2
    exit 2
fi

bash "$ROOT/scripts/setup.sh"
cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_BUILD_TESTS=OFF >/dev/null
cmake --build "$ROOT/build/release" --target kelvaran kelvaran_game -j "$JOBS" >/dev/null
PROGRAM="$ROOT/build/release/main/kelvaran"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Everything below runs under one X server of the player's size.
cat >"$WORK/inner.sh" <<'EOF'
set -euo pipefail
PROGRAM=$1 WORK=$2 SHORT=$3 LONG=$4 REPS=$5
export KELVARAN_MISSION=1 KELVARAN_LAN_COMMANDS=1 KELVARAN_UNPACED=1 SDL_VIDEODRIVER=x11

# The loading screen waits for Play: Return is pressed every second (no game command is bound to it).
press_play() { for _ in $(seq 1 120); do echo "key Return down"; sleep 0.1; echo "key Return up"; sleep 0.9; done; }

# Runs the program for $1 frames, optionally under apitrace writing $2; prints its wall time in seconds.
run() {
    local frames=$1 trace=${2:-} fifo="$WORK/keys" presser start end
    rm -f "$fifo" && mkfifo "$fifo"
    press_play >"$fifo" 2>/dev/null &
    presser=$!
    start=$(date +%s.%N)
    if [ -n "$trace" ]; then
        KELVARAN_FRAME_LIMIT=$frames apitrace trace --api gl -o "$trace" "$PROGRAM" <"$fifo" >/dev/null 2>&1 || true
    else
        KELVARAN_FRAME_LIMIT=$frames "$PROGRAM" <"$fifo" >/dev/null 2>&1 || true
    fi
    end=$(date +%s.%N)
    kill "$presser" 2>/dev/null || true
    wait "$presser" 2>/dev/null || true
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}

# Prints the replay's wall time in seconds and its frame count.
replay() {
    glretrace --benchmark "$1" 2>/dev/null | sed -n 's/^Rendered \([0-9]*\) frames in \([0-9.]*\) secs.*/\2 \1/p'
}

run "$SHORT" "$WORK/short.trace" >/dev/null
run "$LONG" "$WORK/long.trace" >/dev/null
for rep in $(seq 1 "$REPS"); do
    short=$(run "$SHORT")
    long=$(run "$LONG")
    read -r rshort fshort < <(replay "$WORK/short.trace")
    read -r rlong flong < <(replay "$WORK/long.trace")
    echo "$rep $short $long $rshort $fshort $rlong $flong" >>"$WORK/results"
    echo "repetition $rep: program ${short}s/${long}s, replay ${rshort}s (${fshort} frames)/${rlong}s (${flong} frames)" >&2
done
EOF

cd "$ROOT/build/release/game/data"
xvfb-run -a -s "-screen 0 1280x720x24" bash "$WORK/inner.sh" "$PROGRAM" "$WORK" "$SHORT" "$LONG" "$REPS"

python3 - "$WORK/results" "$SHORT" "$LONG" <<'EOF'
import statistics, sys
rows = [list(map(float, line.split()[1:])) for line in open(sys.argv[1])]
extra = int(sys.argv[3]) - int(sys.argv[2])
program = statistics.median((r[1] - r[0]) / extra for r in rows)
replay = statistics.median((r[4] - r[2]) / max(r[5] - r[3], 1) for r in rows)
print(f"program frame {program * 1000:.1f} ms, replay of its GL calls {replay * 1000:.1f} ms, "
      f"ratio {program / replay:.2f} (medians of {len(rows)})")
EOF
