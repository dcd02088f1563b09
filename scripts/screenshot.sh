#!/usr/bin/env bash
# Writes docs/screenshot.png (or the file given as the first argument): two copies of the program join
# one co-op game on loopback, offscreen, and play the sample mission drawn from a fixed seed; once both
# heroes are in, the first chunk's mobs come for them at the start (SCREENSHOT_STEP units moves the host's
# hero ahead first, through the program's command input), and the host writes its last frame. Builds what is missing
# as the run command does.
#   bash scripts/screenshot.sh [out.png]
# MX_BUILD_DIR=<build folder> takes the program and game folder of a build that already exists (it is
# not built again); SCREENSHOT_FRAMES (1100) and SCREENSHOT_SEED (7) choose the frame and the level.
set -euo pipefail
source "$(dirname "$0")/common.sh"
OUT="$(realpath -m "${1:-$ROOT/docs/screenshot.png}")"
FRAMES="${SCREENSHOT_FRAMES:-1100}"
SEED="${SCREENSHOT_SEED:-7}"
if [[ -z "${MX_BUILD_DIR:-}" ]]; then
    MX_BUILD_DIR="$ROOT/build/release"
    bash "$ROOT/scripts/setup.sh"
    cmake -S "$ROOT" -B "$MX_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMX_BUILD_TESTS=OFF >/dev/null
    cmake --build "$MX_BUILD_DIR" --target kelvaran kelvaran_game -j "$JOBS"
fi
MX_BUILD_DIR="$(realpath "$MX_BUILD_DIR")"
PROGRAM="$MX_BUILD_DIR/main/kelvaran"
WORK="$(mktemp -d)"
HOST_PID=""
JOINER_PID=""
cleanup() {
    [[ -n "$JOINER_PID" ]] && kill "$JOINER_PID" 2>/dev/null || true
    [[ -n "$HOST_PID" ]] && kill "$HOST_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/host" "$WORK/joiner" "$(dirname "$OUT")"
cd "$MX_BUILD_DIR/game/data"

# Each copy has its own user folder; the co-op lobby stays on this machine, on a port of its own so that
# other copies running here do not answer.
export SDL_VIDEODRIVER=offscreen KELVARAN_LAN=loopback KELVARAN_MISSION=1
export KELVARAN_LAN_PORT="${KELVARAN_LAN_PORT:-$((20000 + $$ % 12000))}"
# The host reads commands from a pipe this script keeps open.
mkfifo "$WORK/host.in"
exec 3<>"$WORK/host.in"
XDG_DATA_HOME="$WORK/host" USER=Ada KELVARAN_HOST_LOBBY=1 KELVARAN_SEED="$SEED" \
    KELVARAN_FRAME_LIMIT="$FRAMES" KELVARAN_SCREENSHOT="$OUT" KELVARAN_LAN_COMMANDS=1 \
    "$PROGRAM" <"$WORK/host.in" >"$WORK/host.out" 2>"$WORK/host.err" &
HOST_PID=$!
LOBBY=""
for _ in $(seq 1 300); do
    LOBBY="$(sed -n 's/.*LAN play: hosting lobby \([0-9][0-9]*\).*/\1/p' "$WORK/host.out" | head -n 1)"
    [[ -n "$LOBBY" ]] && break
    kill -0 "$HOST_PID" 2>/dev/null || break
    sleep 0.2
done
if [[ -z "$LOBBY" ]]; then
    echo "screenshot: the host never opened its lobby" >&2
    cat "$WORK/host.err" >&2
    exit 1
fi
# The joiner outlives the host's last frame, so the host draws both heroes to the end.
XDG_DATA_HOME="$WORK/joiner" USER=Bo KELVARAN_FRAME_LIMIT=$((FRAMES * 2)) \
    "$PROGRAM" +connect_lobby "$LOBBY" >"$WORK/joiner.out" 2>"$WORK/joiner.err" &
JOINER_PID=$!
# Both heroes in and the mission playing: the first chunk's mobs walk to the start (which holds none) and the
# picture shows the fight; a step moves the host's hero ahead into their sight first. Stepping into all of
# them at once leaves two heroes down by the last frame.
for _ in $(seq 1 600); do
    grep -q "2 heroes in the world" "$WORK/host.out" &&
        grep -q "state GHGameStateGame_PlayMission" "$WORK/host.out" && break
    kill -0 "$HOST_PID" 2>/dev/null || break
    sleep 0.2
done
HERO="$(sed -n "s/.*this player's hero is actor \([0-9][0-9]*\).*/\1/p" "$WORK/host.out" | head -n 1)"
STEP="${SCREENSHOT_STEP:-0}"
[[ -n "$HERO" && "$STEP" != 0 ]] && echo "move $HERO $STEP 0 100" >&3
# SCREENSHOT_COMMANDS: more command lines for the host, ';'-separated, a second apart ("upgrade
# sample_rapid_fire;tap Escape" shows the pause menu with the upgrade listed).
IFS=';' read -ra EXTRA <<<"${SCREENSHOT_COMMANDS:-}"
for command in "${EXTRA[@]}"; do sleep 1; echo "$command" >&3; done
status=0
wait "$HOST_PID" || status=$?
HOST_PID=""
if [[ $status -ne 0 ]] || ! grep -q "Screenshot written to" "$WORK/host.out"; then
    echo "screenshot: the host stopped with $status and wrote no picture" >&2
    cat "$WORK/host.err" >&2
    exit 1
fi
echo "screenshot: wrote $OUT"
