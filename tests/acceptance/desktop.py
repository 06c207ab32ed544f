"""A private desktop for the acceptance run: Xvfb with openbox, xcompmgr and a trayer tray, a
session bus with the accessibility bus (so the settings window's controls can be found by their
accessible names), and a PulseAudio server whose only sink is a null sink that can be recorded.
Everything runs under a temporary home and runtime folder and is stopped by stop()."""

import array
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def wait_until(check, timeout, what):
    """Polls check() until it returns something true; raises with `what` after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


class Desktop:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tappora-acceptance-")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "run")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.processes = []
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        self.env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            # Qt's accessibility bridge talks to the accessibility bus only when asked to.
            "QT_ACCESSIBILITY": "1",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "NO_AT_BRIDGE": "0",
        })

    def _start(self, args, **kwargs):
        log = open(os.path.join(self.root, os.path.basename(args[0]) + ".log"), "ab")
        process = subprocess.Popen(args, env=self.env, stdout=log, stderr=log, stdin=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def start(self):
        # Xvfb picks a free display number and writes it to the pipe.
        read_end, write_end = os.pipe()
        self._start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-noreset",
                     "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise AssertionError("Xvfb did not start")
                number += chunk
        self.env["DISPLAY"] = ":" + number.decode().strip()
        wait_until(lambda: self.run(["xdpyinfo"], check=False).returncode == 0, 20, "the X server")
        self._start(["openbox", "--sm-disable"])
        self._start(["xcompmgr"])

        # The session bus, and on it the accessibility bus launcher (which starts the registry).
        bus = self._start_bus()
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_until(lambda: self.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                     "/org/a11y/bus", "org.a11y.Bus.GetAddress"], check=False).returncode == 0,
                   20, "the accessibility bus")

        # Sound: one null sink, recorded through its monitor. Without rewinds, so that the monitor
        # holds what was played and nothing that was mixed ahead and then taken back (a recorder
        # that connects may otherwise get a few such milliseconds first).
        self._start(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                     "--load=module-native-protocol-unix",
                     "--load=module-null-sink sink_name=t rate=48000 norewinds=1"])
        wait_until(lambda: self.run(["pactl", "info"], check=False).returncode == 0, 20, "the sound server")

        # The tray last, once the window manager runs. trayer now and then never maps its window on
        # a loaded machine (seen once in many runs, with nothing in its log); a second one does.
        for attempt in range(3):
            tray = self._start(["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                                "--width", "200", "--height", "32", "--SetDockType", "true"])
            try:
                wait_until(lambda: self.window_ids(["--class", "trayer"]), 20, "the tray")
                break
            except AssertionError:
                state = "still running" if tray.poll() is None else "exited with %d" % tray.returncode
                print("trayer showed no window within 20 s (%s)" % state, file=sys.stderr)
                if attempt == 2:
                    raise
                tray.kill()
                tray.wait()
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})

    def _start_bus(self):
        config = os.path.join(self.root, "session.conf")
        with open(config, "w") as f:
            f.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                    "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir=" + self.runtime + "</listen>"
                    "<standard_session_servicedirs/>"
                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
        read_end, write_end = os.pipe()
        self._start(["dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=" + str(write_end)],
                    pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end, "rb") as pipe:
            address = pipe.readline().decode().strip()
        if not address:
            raise AssertionError("the session bus did not start")
        return address

    def run(self, args, check=True, **kwargs):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, check=check, **kwargs)

    def window_ids(self, search, visible=True):
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + search
        result = self.run(args, check=False)
        return [int(w) for w in result.stdout.split()]

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        out = self.run(["xdotool", "getwindowgeometry", "--shell", str(window)]).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"]).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def screenshot(self, path):
        """The screen as the compositor shows it, as a PIL image, also saved to `path`."""
        from PIL import Image
        self.run(["import", "-window", "root", path])
        return Image.open(path).convert("RGB")

    def record(self):
        """Starts recording the null sink; stop_recording() returns the samples."""
        path = os.path.join(self.root, "recording.raw")
        self._recording = (path, self._start(["parec", "-d", "t.monitor", "--raw", "--format=s16le",
                                              "--rate=48000", "--channels=1", "--latency-msec=10", path]))
        time.sleep(0.5)  # let the stream connect before anything plays

    def stop_recording(self):
        path, process = self._recording
        time.sleep(0.5)
        process.send_signal(signal.SIGINT)
        process.wait(10)
        self.processes.remove(process)
        samples = array.array("h")
        with open(path, "rb") as f:
            data = f.read()
        samples.frombytes(data[:len(data) // 2 * 2])
        os.remove(path)
        return samples

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
        shutil.rmtree(self.root, ignore_errors=True)
