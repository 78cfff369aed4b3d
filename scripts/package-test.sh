#!/usr/bin/env bash
# Builds the Debian package from a build folder, checks it as a packager
# would (lintian, appstreamcli, desktop-file-validate: any error or warning
# fails), installs it with apt into this machine, runs the installed command
# line and window program, reads its manual page and completes through its
# bash completion, and removes the package again. Exit 77 (skipped) unless run
# as root with apt and no vantrel package installed already.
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

fail() { echo "FAILED: $*"; exit 1; }
# lintian at its default level: errors and warnings fail (notes and hints pass).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
echo "lintian: no errors or warnings"
dpkg-deb --field "$deb" Depends | grep -q 'libjs-leaflet' || fail "the package does not depend on libjs-leaflet"
dpkg-deb --contents "$deb" >"$work/contents"
if grep -q 'leaflet' "$work/contents"; then fail "Leaflet is carried in the package: $(grep leaflet "$work/contents" | head -1)"; fi

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" ||
  { cat "$work/apt.log"; exit 1; }

for f in /usr/bin/vantrel /usr/bin/vantrel-cli /usr/share/applications/vantrel.desktop \
         /usr/share/icons/hicolor/48x48/apps/vantrel.png /usr/share/icons/hicolor/256x256/apps/vantrel.png \
         /usr/share/vantrel/lang/English.ini /usr/share/doc/vantrel/copyright /usr/share/doc/vantrel/changelog.gz \
         /usr/share/man/man1/vantrel.1.gz /usr/share/man/man1/vantrel-cli.1.gz \
         /usr/share/bash-completion/completions/vantrel-cli; do
  [ -e "$f" ] || fail "missing $f"
done
grep -qx 'Exec=vantrel' /usr/share/applications/vantrel.desktop || fail "desktop entry does not start vantrel"
desktop-file-validate /usr/share/applications/vantrel.desktop >"$work/desktop.log" 2>&1 || true
[ ! -s "$work/desktop.log" ] || { cat "$work/desktop.log"; fail "desktop-file-validate"; }
# AppStream: errors (E:) and warnings (W:) fail; infos pass. No network on the test machine.
metainfo=(/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metainfo"
appstreamcli validate --no-net "${metainfo[@]}" >"$work/appstream.log" 2>&1 || true
if grep -q '^[EW]: ' "$work/appstream.log" || ! grep -q 'Validation was successful' "$work/appstream.log"; then
  cat "$work/appstream.log"
  fail "appstreamcli validate"
fi
version="$(dpkg-deb --field "$deb" Version)"
grep -q "<release version=\"$version\"" "${metainfo[@]}" || fail "AppStream release is not $version"
vantrel --version | head -n 1 | grep -qx "vantrel $version" || fail "vantrel --version: $(vantrel --version | head -n 1)"

# The manual pages as man shows them, with every command's usage.
MANWIDTH=100 man vantrel-cli >"$work/man.txt" 2>&1 || { cat "$work/man.txt"; fail "man vantrel-cli"; }
for text in "vantrel-cli help COMMAND" "COMMAND USAGE" "update download --to DIR" "--home DIR"; do
  grep -qF -- "$text" "$work/man.txt" || fail "man vantrel-cli lacks \"$text\""
done
MANWIDTH=100 man vantrel | grep -qF -- "--version" || fail "man vantrel"

# Completion as an interactive bash finds it: bash-completion loads the
# installed file on demand for the first Tab on vantrel-cli.
completed="$(bash --norc --noprofile -c '
  . /usr/share/bash-completion/bash_completion
  _completion_loader vantrel-cli
  COMP_WORDS=(vantrel-cli rep) COMP_CWORD=1 COMP_LINE="vantrel-cli rep" COMP_POINT=15
  "$(complete -p vantrel-cli | sed -n "s/.*-F \([^ ]*\) .*/\1/p")" vantrel-cli rep vantrel-cli
  printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "')"
[ "$completed" = "repair report " ] || fail "completion of \"vantrel-cli rep\": \"$completed\""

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
cmp -s /usr/share/javascript/leaflet/leaflet.js "$XDG_DATA_HOME/vantrel/leaflet/leaflet.js" ||
  fail "the map page's Leaflet is not libjs-leaflet's"

apt-get remove -y -o DPkg::Lock::Timeout=300 vantrel >/dev/null
installed=
[ ! -e /usr/bin/vantrel ] || fail "vantrel still there after removal"
echo "package installed, ran and was removed"
