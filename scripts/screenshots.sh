#!/usr/bin/env bash
# Makes the pictures in docs/ from the real program: brokersim on a loopback address of its own,
# Quorvex under Xvfb with a window manager (jwm), driven by xdotool as a user would, the screen or the
# window in front saved as PNG.
#
#   scripts/screenshots.sh [--build-dir DIR] [PICTURE...]
#
# Without --build-dir it builds the release preset (JOBS sets the build's parallel jobs). Each
# picture is one file scripts/shots/<name>.sh defining a function `shot`, run in a fresh program
# against a fresh broker; without names every file there runs. scripts/shots/lib.sh holds the
# helpers (log in, menu commands, clicks, grabs); scripts/shots/README.md says how to add one.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

build_dir=""
names=()
while [ $# -gt 0 ]; do
    case "$1" in
    --build-dir) build_dir="$2"; shift 2 ;;
    -h | --help) sed -n '2,12p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
    esac
done

bash scripts/setup.sh
if [ -z "$build_dir" ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j"${JOBS:-$(nproc)}" --target Quorvex brokersim quorvex_language_modules
    build_dir="$root/build/release"
fi
QX_BIN="$(cd "$build_dir" && pwd)/bin"
QX_DOCS="$root/docs"
export QX_BIN QX_DOCS

# shellcheck source=scripts/shots/lib.sh
source scripts/shots/lib.sh
trap qx_cleanup EXIT
qx_start_display

if [ ${#names[@]} -eq 0 ]; then
    for file in scripts/shots/*.sh; do
        [ "$(basename "$file")" = lib.sh ] || names+=("$(basename "$file" .sh)")
    done
fi
for name in "${names[@]}"; do
    file="scripts/shots/$name.sh"
    [ -f "$file" ] || { echo "screenshots: no picture $name ($file)" >&2; exit 1; }
    echo "screenshots: $name"
    unset -f shot
    QX_BROKER_KEYS=()
    # shellcheck source=/dev/null
    source "$file"
    qx_start_broker
    qx_start_program
    shot
    qx_stop_program
    qx_stop_broker
done
echo "screenshots: pictures written to docs/"
