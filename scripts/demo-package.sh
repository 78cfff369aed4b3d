#!/usr/bin/env bash
# Packs a build as a given version into a folder and prints the package's path:
# the update the demo's update server offers (./run). The programs inside are
# the build's own; only the package carries the version asked for.
#   scripts/demo-package.sh BUILD_DIR VERSION OUT_DIR
set -euo pipefail
build="$(cd "${1:?usage: demo-package.sh BUILD_DIR VERSION OUT_DIR}" && pwd)"
version="${2:?version}"
out="${3:?out dir}"
[[ $version =~ ^[0-9]+(\.[0-9]+){3}$ ]] || { echo "demo-package.sh: not a version: $version" >&2; exit 1; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" \
  -D CPACK_PACKAGE_VERSION="$version" -D CPACK_DEBIAN_PACKAGE_VERSION="$version" >"$work/cpack.log" ||
  { cat "$work/cpack.log" >&2; exit 1; }
package="vantrel_${version}_$(dpkg --print-architecture).deb"
rm -f "$out"/vantrel_*.deb  # one update on offer
mv -f "$work/$package" "$out/$package"
echo "$out/$package"
