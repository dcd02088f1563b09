#!/usr/bin/env bash
# Starts the program again and again into the sample mission (offscreen, unpaced, pinned to a few cores)
# and fails on the first start that freezes: one whose processor time stops growing before it ends.
#
#   scripts/start-stress.sh [starts]        (default 300)
#
# Settings (environment):
#   MX_STRESS_CPUS            cores the program (and the busy loops) are pinned to (default: the first
#                             two this script may use)
#   MX_STRESS_BUSY=0          busy loops started on those cores beside the program
#   MX_STRESS_FRAMES=300      frames each start runs (KELVARAN_FRAME_LIMIT)
#   MX_STRESS_STALL=20        seconds without processor time that make a freeze
#   MX_STRESS_LIMIT=180       seconds one start may take at most
#   MX_STRESS_KEEP_GOING=0    1: count freezes and go on instead of stopping at the first
#   MX_STRESS_PROGRAM, MX_STRESS_DATA   the program and the game's data folder (default: the Release build
#                             of scripts/play.sh, which must exist)
#   MX_STRESS_LOGS            folder for the logs of frozen and failed starts (default a new temporary one)
# A frozen start's threads, and those of a start whose present found the driver late, are written to its log
# with gdb where gdb is installed.
set -uo pipefail
source "$(dirname "$0")/common.sh"

# The first two cores this script may run on.
first_two_cpus() {
    local list part from to picked=()
    list="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
    IFS=, read -ra parts <<<"$list"
    for part in "${parts[@]}"; do
        from="${part%-*}" to="${part#*-}"
        for ((c = from; c <= to && ${#picked[@]} < 2; c++)); do picked+=("$c"); done
    done
    local IFS=,
    echo "${picked[*]}"
}

starts="${1:-300}"
cpus="${MX_STRESS_CPUS:-$(first_two_cpus)}"
busy="${MX_STRESS_BUSY:-0}"
frames="${MX_STRESS_FRAMES:-300}"
stall="${MX_STRESS_STALL:-20}"
limit="${MX_STRESS_LIMIT:-180}"
keep_going="${MX_STRESS_KEEP_GOING:-0}"
program="${MX_STRESS_PROGRAM:-$ROOT/build/release/main/kelvaran}"
data="${MX_STRESS_DATA:-$ROOT/build/release/game/data}"
logs="${MX_STRESS_LOGS:-$(mktemp -d /tmp/kelvaran-stress.XXXXXX)}"
mkdir -p "$logs"
if [ ! -x "$program" ] || [ ! -d "$data" ]; then
    echo "stress: no program at $program or no data at $data (build it with scripts/play.sh's configure)" >&2
    exit 2
fi

busy_pids=()
stop_busy() {
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${busy_pids[@]}"; do wait "$pid" 2>/dev/null; done
    busy_pids=()
}
trap stop_busy EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < busy; i++)); do
    taskset -c "$cpus" bash -c 'while :; do :; done' &
    busy_pids+=($!)
done

# Processor time of a process and all its threads, in clock ticks; empty once it is gone.
cpu_ticks() {
    local stat
    stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
    stat="${stat##*) }"
    # Fields after the name: state is 1st; utime and stime are the 12th and 13th.
    set -- $stat
    echo $(("${12}" + "${13}"))
}

# Every thread's stack of a running start, where gdb is installed.
threads() {
    command -v gdb >/dev/null || return 0
    echo "=== threads of the $2 (pid $1) ==="
    timeout 120 gdb -p "$1" -batch -nx -ex "set pagination off" -ex "thread apply all bt" 2>&1
}

hz="$(getconf CLK_TCK)"
freezes=0
failures=0
for ((n = 1; n <= starts; n++)); do
    log="$logs/start-$n.log"
    begin=$SECONDS
    (
        cd "$data" &&
            exec env SDL_VIDEODRIVER=offscreen KELVARAN_MISSION=1 KELVARAN_UNPACED=1 KELVARAN_NO_DIALOGS=1 \
                KELVARAN_FRAME_LIMIT="$frames" taskset -c "$cpus" "$program"
    ) >"$log" 2>&1 &
    pid=$!
    last_ticks=0
    last_change=$SECONDS
    verdict=""
    late_threads=0
    while kill -0 "$pid" 2>/dev/null; do
        sleep 0.5
        # A present that found the frame before it unfinished: the driver's threads while it still waits.
        if ((!late_threads)) && grep -q "the GL driver has not finished" "$log"; then
            late_threads=1
            threads "$pid" "late present" >>"$log"
        fi
        ticks="$(cpu_ticks "$pid")"
        [ -z "$ticks" ] && break
        if ((ticks > last_ticks + hz / 20)); then
            last_ticks=$ticks
            last_change=$SECONDS
        elif ((SECONDS - last_change >= stall)); then
            verdict="froze"
            break
        fi
        if ((SECONDS - begin >= limit)); then
            verdict="overran"
            break
        fi
    done
    if [ -n "$verdict" ]; then
        threads "$pid" "$verdict start" >>"$log"
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        freezes=$((freezes + 1))
        echo "stress: start $n/$starts $verdict after $((SECONDS - begin)) s (log: $log)"
        grep -n "GL \|frame could not\|Fatal" "$log" | head -n 5
        if [ "$keep_going" != 1 ]; then
            echo "stress: $((n - 1)) starts ran before the freeze"
            exit 1
        fi
        continue
    fi
    wait "$pid"
    rc=$?
    if ((rc != 0)) || ! grep -q "First frame presented" "$log"; then
        failures=$((failures + 1))
        echo "stress: start $n/$starts failed: status $rc (log: $log)"
        grep -n "Renderer_GL\|malloc\|corrupt" "$log" | head -n 5
        [ "$keep_going" != 1 ] && exit 1
        continue
    fi
    # A present the driver could not finish is reported even where the start went on.
    late="GL fence\|GL stream quarter\|the GL driver has not finished"
    if grep -q "$late" "$log"; then
        echo "stress: start $n/$starts reported a late frame (log kept: $logs/late-$n.log):"
        grep "$late" "$log" | head -n 3
        cp "$log" "$logs/late-$n.log"
    fi
    rm -f "$log"
    echo "stress: start $n/$starts ran $frames frames in $((SECONDS - begin)) s"
done
echo "stress: $starts starts, $freezes frozen, $failures failed (cores $cpus, $busy busy loops)"
((freezes == 0 && failures == 0))
