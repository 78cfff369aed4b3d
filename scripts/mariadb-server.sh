#!/usr/bin/env bash
# Private MariaDB server for the tests and the demo: own data folder, loopback
# only, a free port, one user with a password. Works as root without systemd.
#   scripts/mariadb-server.sh start DIR [PORT]   -> writes DIR/env (host, port, user, password)
#   scripts/mariadb-server.sh stop DIR
set -euo pipefail
cmd=${1:?start or stop}
dir=$(realpath -m "${2:?folder}")
user=vantrel
password=${VANTREL_DB_PASSWORD:-vantrel-local-$(id -u)}

stop() {
  if [ -f "$dir/mariadbd.pid" ]; then
    local pid
    pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/mariadbd.pid"
  fi
}

case "$cmd" in
  stop) stop; exit 0 ;;
  start) ;;
  *) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 1 ;;
esac

stop
mkdir -p "$dir"
port=${3:-}
if [ -z "$port" ]; then
  . "$(dirname "${BASH_SOURCE[0]}")/ports.sh"
  port=$(free_port)
fi
fresh=0
if [ ! -d "$dir/data/mysql" ]; then
  fresh=1
  mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" \
    --auth-root-authentication-method=normal --skip-test-db >"$dir/install.log" 2>&1
fi
mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/mariadbd.sock" --port="$port" \
  --bind-address=127.0.0.1 --user="$(id -un)" --pid-file="$dir/mariadbd.pid" \
  --skip-log-bin --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
  --max-connections=500 --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
  --log-error="$dir/mariadbd.err" >/dev/null 2>&1 &
for _ in $(seq 1 200); do
  mariadb-admin --no-defaults --socket="$dir/mariadbd.sock" -uroot ping >/dev/null 2>&1 && break
  sleep 0.1
done
if ! mariadb-admin --no-defaults --socket="$dir/mariadbd.sock" -uroot ping >/dev/null 2>&1; then
  echo "MariaDB did not start; see $dir/mariadbd.err" >&2
  tail -20 "$dir/mariadbd.err" >&2 || true
  exit 1
fi
if [ "$fresh" = 1 ]; then
  mariadb --no-defaults --socket="$dir/mariadbd.sock" -uroot <<SQL
CREATE USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER '$user'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
fi
cat >"$dir/env" <<ENV
VANTREL_TEST_MYSQL_HOST=127.0.0.1
VANTREL_TEST_MYSQL_PORT=$port
VANTREL_TEST_MYSQL_USER=$user
VANTREL_TEST_MYSQL_PASSWORD=$password
VANTREL_TEST_MYSQL_SOCKET=$dir/mariadbd.sock
ENV
echo "MariaDB running on 127.0.0.1:$port (data in $dir/data)"
