#!/usr/bin/env bash
# The synchronisation window's round under the UI-thread probe, against a
# simulated tracking service it starts itself: a private MariaDB in
# BUILD/bench-sync (seeded once with the simulator's default fleet, 12
# trackers x 35 days = 1.2 M records, kept for later runs) and a program
# folder keyed to it. Stops the server when done.
#   scripts/bench-sync-window.sh [ROUNDS]   (default 3; BUILD_DIR overrides build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${BUILD_DIR:-$root/build}")"
rounds=${1:-3}
dir="$build/bench-sync"
mkdir -p "$dir"
trap '"$root/scripts/mariadb-server.sh" stop "$dir/mariadb"' EXIT
# The seeded directory names the server's address: the same port as at the seed
# unless another program listens on it now (one just closed may still linger).
. "$root/scripts/ports.sh"
port=$(cat "$dir/mariadb.port" 2>/dev/null || true)
if [ -n "$port" ] && python3 -c 'import socket,sys; socket.create_connection(("127.0.0.1",int(sys.argv[1])),1)' \
     "$port" 2>/dev/null; then port=; fi
if [ -z "$port" ]; then rm -f "$dir/seeded"; port=$(free_port); fi
"$root/scripts/mariadb-server.sh" start "$dir/mariadb" "$port" >/dev/null
echo "$port" >"$dir/mariadb.port"
set -a; . "$dir/mariadb/env"; set +a
export VANTREL_SIM_PASSWORD="$VANTREL_TEST_MYSQL_PASSWORD"
sim=("$build/vantrel-sim" --host 127.0.0.1 --port "$VANTREL_TEST_MYSQL_PORT" --user "$VANTREL_TEST_MYSQL_USER"
     --prefix benchsync)
if [ ! -f "$dir/seeded" ]; then
  "${sim[@]}" seed | tail -1
  touch "$dir/seeded"
fi
# The window needs a display: a private one when none is set.
wrap=${BENCH_WRAP:-}
if [ -z "$wrap" ] && [ -z "${DISPLAY:-}" ]; then wrap="xvfb-run -a"; fi
# Each round starts from a new program folder (the window remembers its data folders).
rm -f "$dir"/round[0-9]*.txt
for round in $(seq 1 "$rounds"); do
  rm -rf "$dir/home" "$dir/round$round.txt"
  mkdir -p "$dir/home"
  "${sim[@]}" key --program-folder "$dir/home" >/dev/null
  $wrap "$build/bench/bench_ui_sync_window" sync "$dir/home" | tee "$dir/round$round.txt" | grep -E "\| run 1:|gap's events"
done
# Medians of the rounds, printed as the probe prints its own.
sed -n 's/.*| run 1: longest event \([0-9.]*\) ms wall, \([0-9.]*\) ms UI-thread CPU; busiest \([0-9.]*\) ms CPU.*/\1 \2 \3/p' \
  "$dir"/round[0-9]*.txt | sort -n | awk -v loadavg="$(cut -d' ' -f1-3 /proc/loadavg)" '
  { wall[NR] = $1; cpu[NR] = $2; busy[NR] = $3 }
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    w = median(wall, NR); c = median(cpu, NR); b = median(busy, NR)
    printf "probe synchronisation window | round: median of %d: longest event %.1f ms wall, %.1f ms UI-thread CPU; " \
           "busiest %.1f ms CPU %s; load %s\n", NR, w, c, b, (w <= 33 && c <= 16 && b <= 16) ? "within a frame" : "ABOVE a frame", loadavg
  }'
