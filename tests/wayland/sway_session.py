"""A headless sway session for tests and benchmarks: sway will not run as root, so when we are
root it runs, with every client, as a user made for it; its own runtime directory and home; the
processes started in it end with it; grim takes its screenshots; and Tappora's input helper can
be fed recorded kernel key events through a FIFO."""

import os
import pwd
import shutil
import signal
import sqlite3
import struct
import subprocess
import tempfile
import time

USER = "tappora-wl"
EV_SYN, EV_KEY = 0, 1


class Failure(Exception):
    pass


def events(*presses):
    """Recorded `struct input_event` records: each key press or release and its sync report."""
    out = b""
    for code, value in presses:
        out += struct.pack("llHHi", 0, 0, EV_KEY, code, value) + struct.pack("llHHi", 0, 0, EV_SYN, 0, 0)
    return out


def _account():
    """The user that runs sway and its clients: ourselves unless we are root, else one made for it."""
    if os.geteuid() != 0:
        entry = pwd.getpwuid(os.geteuid())
        return entry.pw_uid, entry.pw_gid, []
    try:
        pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], check=True)
    entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid, ["setpriv", f"--reuid={entry.pw_uid}", f"--regid={entry.pw_gid}",
                                        "--clear-groups"]


def run_checks(session, checks, name, count):
    """Runs `checks` (which raises Failure at the first that fails) and ends the session; prints
    the closing line "<name>: <count> passed, 0 failed", or FAIL and the reason with exit status 1."""
    try:
        checks()
        print("%s: %d passed, 0 failed" % (name, count), flush=True)
    except Failure as e:
        print("FAIL: %s" % e, flush=True)
        raise SystemExit(1)
    finally:
        session.close()


def wait_for(what, test, seconds=20, pause=0.2):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(pause)
    raise Failure("timed out waiting for " + what)


class SwaySession:
    def __init__(self, shots=None):
        self._prepare(shots)
        config = os.path.join(self.dir, "sway.conf")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    "output HEADLESS-1 resolution 1280x720 position 0 0\n"
                    "default_border none\n"
                    # A held key repeats only after 10 s: tests hold keys as long as they like.
                    "input * repeat_delay 10000\n"
                    "for_window [app_id=\".*\"] fullscreen enable\n")
        self.start(["sway", "-c", config], {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                                            "WLR_RENDERER": "pixman"}, "sway.log")
        self._wait_socket()

    def _prepare(self, shots):
        self.shots = shots
        self.uid, self.gid, self.as_user = _account()
        self.dir = tempfile.mkdtemp(prefix="tappora-sway-")
        os.chmod(self.dir, 0o700)
        os.chown(self.dir, self.uid, self.gid)
        home = os.path.join(self.dir, "home")
        os.mkdir(home)
        os.chown(home, self.uid, self.gid)
        self.env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.dir, "HOME": home, "LANG": "C.UTF-8"}
        self.processes = []

    def _wait_socket(self):
        socket = wait_for("sway's socket", lambda: next(
            (n for n in sorted(os.listdir(self.dir)) if n.startswith("wayland-") and not n.endswith(".lock")), None))
        self.env["WAYLAND_DISPLAY"] = socket

    def start(self, command, extra=None, log=None, stdin=None):
        """Starts `command` as the session's user; its output goes to `log` in the session's folder,
        or is read through the returned process's stdout."""
        e = dict(self.env)
        e.update(extra or {})
        out = open(os.path.join(self.dir, log), "w") if log else subprocess.PIPE
        p = subprocess.Popen(self.as_user + ["env", "-i"] + [f"{k}={v}" for k, v in e.items()] + command,
                             stdout=out, stderr=subprocess.STDOUT if log else subprocess.DEVNULL, stdin=stdin,
                             cwd=self.dir, start_new_session=True, text=True)
        self.processes.append(p)
        return p

    def stage(self, program, beside=()):
        """A copy of `program` (and of the files or folders named in `beside`, next to it) that the
        session's user can run: the build folder may lie where only root may go."""
        if not self.as_user:
            return program
        folder = os.path.join(self.dir, "app")
        os.makedirs(folder, exist_ok=True)
        source = os.path.dirname(program)
        for name in [os.path.basename(program)] + list(beside):
            path = os.path.join(source, name)
            target = os.path.join(folder, name)
            if os.path.isdir(path):
                shutil.copytree(path, target, dirs_exist_ok=True)
            elif os.path.exists(path):
                shutil.copy2(path, target)
        for root, dirs, files in os.walk(folder):
            for name in dirs + files:
                os.chown(os.path.join(root, name), self.uid, self.gid)
        os.chown(folder, self.uid, self.gid)
        return os.path.join(folder, os.path.basename(program))

    def start_tappora(self, tappora, extra=None, settings=None):
        """Tappora (with its helper and asset tree) and its input helper reading a FIFO, with
        `settings` (name: integer) in its store to begin with; returns the FIFO's writing end."""
        tappora = self.stage(tappora, ["tappora-input", "assets"])
        if settings:
            folder = os.path.join(self.env["HOME"], ".local", "share", "tappora")
            os.makedirs(folder)
            store = os.path.join(folder, "settings.db")
            with sqlite3.connect(store) as db:
                db.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value, kind TEXT NOT NULL)")
                db.executemany("INSERT INTO settings VALUES (?, ?, 'int')", settings.items())
            db.close()
            for path in (os.path.join(self.env["HOME"], ".local"), os.path.dirname(folder), folder, store):
                os.chown(path, self.uid, self.gid)
        fifo = os.path.join(self.dir, "keys.fifo")
        os.mkfifo(fifo, 0o600)
        os.chown(fifo, self.uid, self.gid)
        self.start([tappora], dict({"QT_QPA_PLATFORM": "offscreen", "SDL_AUDIODRIVER": "dummy",
                                    "TAPPORA_INPUT_EVENTS": fifo}, **(extra or {})), "tappora.log")
        # The helper opens the FIFO once window 2 has started it.
        return wait_for("the input helper", lambda: _open_writer(fifo))

    def swaymsg(self, command):
        """Runs a sway command (e.g. "create_output") through its IPC socket; returns its answer."""
        socket = next(os.path.join(self.dir, n) for n in os.listdir(self.dir) if n.startswith("sway-ipc."))
        done = subprocess.run(self.as_user + ["env", "-i", "SWAYSOCK=" + socket, "swaymsg", command],
                              capture_output=True, text=True, timeout=20)
        if done.returncode != 0:
            raise Failure("swaymsg %s: %s" % (command, done.stdout + done.stderr))
        return done.stdout

    def screenshot(self, name, output=None):
        """The whole layout, or only `output` (e.g. "HEADLESS-2")."""
        from PIL import Image
        path = os.path.join(self.dir, name + ".png")
        subprocess.run(self.as_user + ["env", "-i"] + [f"{k}={v}" for k, v in self.env.items()] + ["grim"] +
                       (["-o", output] if output else []) + [path], check=True, timeout=20)
        image = Image.open(path).convert("RGB")
        if self.shots:
            os.makedirs(self.shots, exist_ok=True)
            shutil.copy(path, os.path.join(self.shots, "sway-" + name + ".png"))
        return image

    def close(self):
        for p in reversed(self.processes):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for p in self.processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
        if os.environ.get("KEEP_SWAY_RUN"):
            print("kept " + self.dir)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


class WestonSession(SwaySession):
    """Headless weston with XWayland: a compositor without layer-shell. Its X display is in
    `self.x_display`; `run_x` runs an X client as the session's user."""

    def __init__(self):
        self._prepare(None)
        log = os.path.join(self.dir, "weston.log")
        self.start(["weston", "--backend=headless-backend.so", "--xwayland", "--width=1280", "--height=720"],
                   log="weston.log")
        self._wait_socket()

        def display():
            with open(log) as f:
                for line in f:
                    if "xserver listening on display" in line:
                        return line.split()[-1]
            return None

        self.x_display = wait_for("XWayland's display", display)

    def run_x(self, command):
        return subprocess.run(self.as_user + ["env", "-i", "PATH=/usr/bin:/bin", "DISPLAY=" + self.x_display] + command,
                              capture_output=True, text=True, timeout=30)


def _open_writer(fifo):
    try:
        return os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    except OSError:
        return None
