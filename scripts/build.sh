#!/usr/bin/env bash
# Configures and builds everything into build/ (BUILD_DIR overrides; BUILD_TYPE
# sets the build type, CMAKE_ARGS adds configure options, CC/CXX the compilers).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
# shellcheck disable=SC2086  # CMAKE_ARGS holds several options
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)" "$@"
