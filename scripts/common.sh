# Shared by the build scripts: where the tree is and how many jobs to run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${MX_JOBS:-$(nproc)}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/kelvaran-ccache}"
export CCACHE_BASEDIR="$ROOT"
