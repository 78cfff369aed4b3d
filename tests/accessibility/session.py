"""A private desktop for one run of the program, read and driven as a screen
reader does: Xvfb, a D-Bus session of its own (which starts the at-spi2 bus
and registry on demand), the demo service from vantrel-sim on the test
MariaDB, and the program with accessibility on. The client side is
python3-pyatspi on that bus; keys go in through XTest (xdotool).

Session.start() sets the environment up and must run before pyatspi is
imported (it reads the bus address when it loads)."""

import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77  # ctest's skip code (SKIP_RETURN_CODE)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Session:
    def __init__(self, build, name):
        self.build = os.path.abspath(build)
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix="vantrel-a11y-")
        self.home = os.path.join(self.tmp, "home")
        self.procs = []
        self.program = None
        self.prefix = "a11y%d" % os.getpid()
        self.sim = None
        self.log = open(os.path.join(self.tmp, "session.log"), "w")
        self.failed = False

    # --- the desktop -------------------------------------------------------
    def start(self, seed=True):
        for tool in ("Xvfb", "dbus-daemon", "xdotool"):
            if not shutil.which(tool):
                print("skipped: %s is not installed" % tool)
                sys.exit(SKIP)
        self._start_xvfb()
        runtime = os.path.join(self.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ["XDG_CONFIG_HOME"] = os.path.join(self.tmp, "config")
        os.environ["XDG_DATA_HOME"] = os.path.join(self.tmp, "data")
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        # The bus that activates the at-spi2 bus launcher and registry for this run only.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.procs.append(bus)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        if seed:
            self._start_service()

    def _start_xvfb(self):
        # A number of its own, away from the low ones other programs pick first.
        rng = random.Random(os.getpid())
        for n in rng.sample(range(200, 900), 20):
            if os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
                continue
            # -noreset: the server would otherwise reset when its last client leaves (the
            # accessibility bus launcher only looks in briefly), refusing the program that
            # connects in that moment.
            xvfb = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
                                     "-noreset"], stderr=self.log)
            os.environ["DISPLAY"] = ":%d" % n
            for _ in range(50):
                if xvfb.poll() is not None:
                    break
                # Answering is not enough: another run may have taken the same number a moment
                # earlier, and ours then exits while theirs answers. The lock names the owner.
                if subprocess.run(["xdotool", "getmouselocation"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0:
                    if self._owns_display(n, xvfb):
                        self.procs.append(xvfb)
                        return
                    break
                time.sleep(0.1)
            if xvfb.poll() is None:
                xvfb.kill()
                xvfb.wait()
        raise RuntimeError("no usable Xvfb display")

    @staticmethod
    def _owns_display(n, xvfb):
        try:
            with open("/tmp/.X%d-lock" % n) as lock:
                return xvfb.poll() is None and int(lock.read().strip()) == xvfb.pid
        except (OSError, ValueError):
            return False

    def _start_service(self):
        """The demo service: a few trackers and days seeded into the test MariaDB,
        its live/update/map host, and a program folder that knows them."""
        need = os.environ.get("VANTREL_TEST_REQUIRE_MYSQL") == "1"
        if not os.environ.get("VANTREL_TEST_MYSQL_PORT"):
            if need:
                raise RuntimeError("VANTREL_TEST_MYSQL_PORT is not set")
            print("skipped: no test MariaDB (see ./test)")
            sys.exit(SKIP)
        os.environ["VANTREL_SIM_PASSWORD"] = os.environ.get("VANTREL_TEST_MYSQL_PASSWORD", "")
        self.sim = [os.path.join(self.build, "vantrel-sim"), "--host", "127.0.0.1",
                    "--port", os.environ["VANTREL_TEST_MYSQL_PORT"],
                    "--user", os.environ.get("VANTREL_TEST_MYSQL_USER", "root"), "--prefix", self.prefix]
        subprocess.run(self.sim + ["seed", "--trackers", "4", "--days", "3", "--interval", "120"],
                       check=True, stdout=self.log, stderr=self.log)
        port = free_port()
        serve = subprocess.Popen(self.sim + ["serve", "--listen", str(port)], stdout=self.log, stderr=self.log)
        self.procs.append(serve)
        os.makedirs(self.home)
        shutil.copytree(os.path.join(self.build, "share", "vantrel"), self.home, dirs_exist_ok=True)
        subprocess.run(self.sim + ["key", "--program-folder", self.home,
                                   "--update-url", "http://127.0.0.1:%d/vantrel" % port,
                                   "--map-url", "http://127.0.0.1:%d" % port],
                       check=True, stdout=self.log, stderr=self.log)

    # --- the program -------------------------------------------------------
    def launch(self, *args):
        env = dict(os.environ)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env.pop("QT_QPA_PLATFORM", None)
        env["QT_QPA_PLATFORM"] = "xcb"
        env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
        # Under AddressSanitizer: libxkbcommon-x11 hands strndup names that are not
        # terminated (legal: strndup stops at its count), which strict string checks
        # report as an overflow before the window opens. Everything else stays checked.
        if "strict_string_checks=1" in env.get("ASAN_OPTIONS", ""):
            env["ASAN_OPTIONS"] = env["ASAN_OPTIONS"].replace("strict_string_checks=1", "strict_string_checks=0")
        cmd = [os.path.join(self.build, "vantrel"), "--home", self.home] + list(args)
        self.program = subprocess.Popen(cmd, env=env, stdout=self.log, stderr=self.log)
        return self.program

    def key(self, *keys):
        """Keys as a keyboard user presses them (XTest, to the window with the focus)."""
        for k in keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", k], check=True)
            time.sleep(0.15)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], check=False, stderr=subprocess.DEVNULL)

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.terminate()
            try:
                self.program.wait(15)
            except subprocess.TimeoutExpired:
                self.program.kill()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        if self.sim:
            subprocess.run(self.sim + ["drop"], stdout=self.log, stderr=self.log)
        self.log.close()
        if self.failed:
            # What the programs printed is all there is to go on once the folder is gone.
            with open(self.log.name, errors="replace") as log:
                print("--- last lines of the session's log ---")
                print("".join(log.readlines()[-80:]), end="")
        if os.environ.get("VANTREL_A11Y_KEEP"):
            print("kept", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)
