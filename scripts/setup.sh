#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need. Idempotent and quiet when all
# is already there; safe to run on every build.
set -euo pipefail

PACKAGES=(
    # toolchain
    cmake ninja-build g++ ccache pkg-config lld
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev gzip
    # fuzz targets: libFuzzer with a clang that has std::source_location
    clang-16 libclang-rt-16-dev
    # libraries
    zlib1g-dev librapidxml-dev libsdl2-dev
    # rendering: GL 4.5 through libepoxy, EGL offscreen on Mesa's software rasteriser, shader cooking
    libepoxy-dev libegl-dev libgl1-mesa-dri libegl-mesa0 glslang-dev glslang-tools spirv-cross
    libspirv-cross-c-shared-dev spirv-tools libfontconfig-dev libfreetype-dev
    # the sample's debug font is drawn from this family at data-build time
    fonts-dejavu-core
    # physics
    libbullet-dev
    # network: ENet datagrams between peers
    libenet-dev
    # audio: OpenAL Soft (loopback rendering for the tests)
    libopenal-dev
    # video: Ogg Theora clips with Vorbis sound (decoding, and encoding the sample clip)
    libogg-dev libtheora-dev libvorbis-dev
    # interface movies: their scripts run on Duktape (built from the source this package ships, with its
    # timeout check on), their text shaped by HarfBuzz
    duktape-dev libharfbuzz-dev
    # a display for the windowed tests
    xvfb xauth
    # peers measured beside our own code in the benchmarks
    libcereal-dev libtbb-dev
    # the program's frame beside a replay of its own GL calls
    apitrace
    # the mission frame's peer engine, drawing the same meshes on the same software rasteriser
    godot3
    # the threads of a start that froze, written by scripts/start-stress.sh
    gdb
)

# One query for the whole list: a query per package took seconds on a busy machine.
declare -A installed=()
while read -r name status; do
    if [ "$status" = "installed" ]; then installed["${name%%:*}"]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
    if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        echo "setup: run as root to install packages" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The compiler cache lives outside the clone so a fresh clone still builds warm.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvaran-ccache}"
mkdir -p "$CCACHE_DIR"
if [ "$(ccache --get-config max_size 2>/dev/null)" != "5.0G" ]; then
    ccache --max-size=5G >/dev/null 2>&1 || true
fi
