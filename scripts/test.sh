#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test. Benchmarks are left out (configure with -DMX_BUILD_BENCHES=ON, the default, to build them).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$ROOT/scripts/setup.sh"
BUILD="$ROOT/build/test"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMX_SANITIZE=ON -DMX_VALIDATE=ON -DMX_DEBUG_INFO=-g1 \
    -DMX_TEST_DEBUG_INFO=-g0 -DMX_BUILD_BENCHES=OFF \
    >/dev/null
cmake --build "$BUILD" -j "$JOBS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Fuzz targets, built apart with clang: a bounded run of each from its seed corpus. A crash, a sanitizer
# report or a fatal stop fails the script.
# clang 16 is the first whose std::source_location works with Debian's libstdc++.
if command -v clang-16 >/dev/null && command -v clang++-16 >/dev/null; then
    FUZZ="$ROOT/build/fuzz"
    CC=clang-16 CXX=clang++-16 cmake -S "$ROOT" -B "$FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMX_FUZZ=ON \
        -DMX_BUILD_TESTS=OFF -DMX_DEBUG_INFO=-g1 >/dev/null
    cmake --build "$FUZZ" -j "$JOBS" --target mx_fuzz_all
    # Each run is one process on one core: as many run at once as there are jobs. The runs share a fixed
    # budget of processor seconds (MX_FUZZ_BUDGET), split evenly with at least 5 s a target, so CI time
    # stays bounded however many targets the modules add.
    targets=("$FUZZ"/fuzz-targets/*)
    seconds=$(( ${MX_FUZZ_BUDGET:-180} / ${#targets[@]} ))
    if ((seconds < 5)); then seconds=5; fi
    fuzz_one() {
        local description=$1 fuzzer seeds options name corpus
        # Line 3, when there is one: the target's own options (input length, time an input may take).
        { read -r fuzzer; read -r seeds; read -r options || true; } <"$description"
        name="$(basename "$description")"
        # The fuzzer adds what it finds to its first corpus folder: keep the checked-in seeds untouched.
        corpus="$FUZZ/corpus/$name"
        rm -rf "$corpus" && mkdir -p "$corpus" "$FUZZ/artifacts"
        if [ -d "$seeds" ]; then cp -R "$seeds"/. "$corpus"/; fi
        echo "fuzz: $name (${seconds} s at most)"
        # 8 KiB: a real movie with sound needs that much to reach its first pictures.
        if ! "$fuzzer" -runs=100000 -max_total_time="$seconds" -timeout=10 ${options:--max_len=8192} \
            -artifact_prefix="$FUZZ/artifacts/$name-" "$corpus" >"$FUZZ/$name.log" 2>&1; then
            tail -n 60 "$FUZZ/$name.log"
            echo "fuzz: $name found a failure (input in $FUZZ/artifacts/)" >&2
            return 1
        fi
    }
    failed=0
    for description in "${targets[@]}"; do
        [ -f "$description" ] || continue
        while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || failed=1; done
        fuzz_one "$description" &
    done
    while (($(jobs -rp | wc -l) > 0)); do wait -n || failed=1; done
    if ((failed)); then exit 1; fi
fi

# Tests never open a window or a dialog.
export SDL_VIDEODRIVER=offscreen
# Every program the tests start leaves its reach report in reach/: only this run's count.
rm -rf "$BUILD/reach"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 1500
# Every registered type is reached by some run, or listed with the reason why not.
bash "$ROOT/scripts/reach-check.sh" "$BUILD/reach"
