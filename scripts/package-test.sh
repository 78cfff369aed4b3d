#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs it with apt into
# this machine, runs the installed command line and window program, and
# removes the package again. Exit 77 (skipped) unless run as root with apt
# and no vantrel package installed already.
set -euo pipefail
build="$(cd "${1:?usage: package-test.sh BUILD_DIR}" && pwd)"
if [ "$(id -u)" != 0 ] || ! command -v apt-get >/dev/null; then
  echo "skipped: installing a package needs root and apt-get"
  exit 77
fi
if dpkg-query -W -f='${Status}' vantrel 2>/dev/null | grep -q "install ok installed"; then
  echo "skipped: a vantrel package is installed already; not touching it"
  exit 77
fi
work="$(mktemp -d)"
installed=
cleanup() {
  if [ -n "$installed" ]; then apt-get remove -y -o DPkg::Lock::Timeout=300 vantrel >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/pkg/vantrel_*_"$(dpkg --print-architecture)".deb)"
echo "built $(basename "$deb") ($(du -h "$deb" | cut -f1))"
dpkg-deb --field "$deb" Package Version Architecture Depends

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" ||
  { cat "$work/apt.log"; exit 1; }

fail() { echo "FAILED: $*"; exit 1; }
for f in /usr/bin/vantrel /usr/bin/vantrel-cli /usr/share/applications/vantrel.desktop \
         /usr/share/icons/hicolor/48x48/apps/vantrel.png /usr/share/icons/hicolor/256x256/apps/vantrel.png \
         /usr/share/vantrel/lang/English.ini; do
  [ -e "$f" ] || fail "missing $f"
done
grep -qx 'Exec=vantrel' /usr/share/applications/vantrel.desktop || fail "desktop entry does not start vantrel"

# A fresh user: the program folder is made under XDG data and seeded from /usr/share/vantrel.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export XDG_RUNTIME_DIR="$work/home/run" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset VANTREL_HOME VANTREL_SHARE
(cd / && vantrel-cli --help) | grep -q "update" || fail "vantrel-cli --help"
# The installed program reads its own version; no update address is configured yet.
set +e
(cd / && vantrel-cli update check) 2>"$work/check.err"
code=$?
set -e
[ "$code" = 3 ] && grep -q "no update address" "$work/check.err" || fail "update check without address: $code $(cat "$work/check.err")"

# The window program keeps running until it is ended: alive after 15 s is a start.
set +e
(cd / && timeout 15 vantrel >"$work/gui.log" 2>&1)
code=$?
set -e
[ "$code" = 124 ] || { cat "$work/gui.log"; fail "vantrel ended early with $code"; }
[ -f "$XDG_DATA_HOME/vantrel/lang/English.ini" ] || fail "program folder not seeded under XDG data"

apt-get remove -y -o DPkg::Lock::Timeout=300 vantrel >/dev/null
installed=
[ ! -e /usr/bin/vantrel ] || fail "vantrel still there after removal"
echo "package installed, ran and was removed"
