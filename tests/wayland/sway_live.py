#!/usr/bin/env python3
"""Tappora in a Wayland session, for real: headless sway (run as an unprivileged user, since sway
will not run as root), a full-screen window, Tappora with its input helper reading a FIFO of
recorded kernel events, and grim for screenshots.

Checks: the band is a layer surface above the full-screen window and shows the keys typed
(Control, Shift, then T), leaves the window around it untouched, empties after the keys are
released; window 1 draws no ring anywhere (sway does not tell where the pointer is); the pointer
over the band is the full-screen window's; keys are named in the layout of the
seat's keyboard, followed when it changes (de, then us).
Usage: sway_live.py TAPPORA_EXECUTABLE INPUT_DRIVER [SCREENSHOT_DIR]"""

import os
import pwd
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops

USER = "tappora-wl"
KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_T, KEY_Y, KEY_Z = 29, 42, 20, 21, 44
EV_SYN, EV_KEY = 0, 1


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def step(message):
    print("ok: " + message, flush=True)


def account():
    """The user that runs sway and Tappora: ourselves unless we are root, else one made for it."""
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


def events(*presses):
    """Recorded `struct input_event` records: each key press or release and its sync report."""
    out = b""
    for code, value in presses:
        out += struct.pack("llHHi", 0, 0, EV_KEY, code, value) + struct.pack("llHHi", 0, 0, EV_SYN, 0, 0)
    return out


def main():
    tappora = os.path.abspath(sys.argv[1])
    driver_program = os.path.abspath(sys.argv[2])
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    uid, gid, as_user = account()
    run_dir = tempfile.mkdtemp(prefix="tappora-sway-")
    os.chmod(run_dir, 0o700)
    os.chown(run_dir, uid, gid)
    home = os.path.join(run_dir, "home")
    os.mkdir(home)
    os.chown(home, uid, gid)
    env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": run_dir, "HOME": home, "LANG": "C.UTF-8"}
    config = os.path.join(run_dir, "sway.conf")
    with open(config, "w") as f:
        f.write("xwayland disable\n"
                "output HEADLESS-1 resolution 1280x720 position 0 0\n"
                "default_border none\n"
                "for_window [app_id=\".*\"] fullscreen enable\n")
    processes = []

    def start(command, extra=None, log=None, stdin=None):
        e = dict(env)
        e.update(extra or {})
        out = open(os.path.join(run_dir, log), "w") if log else subprocess.PIPE
        p = subprocess.Popen(as_user + ["env", "-i"] + [f"{k}={v}" for k, v in e.items()] + command,
                             stdout=out, stderr=subprocess.STDOUT if log else subprocess.DEVNULL, stdin=stdin,
                             cwd=run_dir, start_new_session=True, text=True)
        processes.append(p)
        return p

    def screenshot(name):
        path = os.path.join(run_dir, name + ".png")
        subprocess.run(as_user + ["env", "-i"] + [f"{k}={v}" for k, v in wayland_env.items()] + ["grim", path],
                       check=True, timeout=20)
        image = Image.open(path).convert("RGB")
        if shots:
            os.makedirs(shots, exist_ok=True)
            shutil.copy(path, os.path.join(shots, "sway-" + name + ".png"))
        return image

    def wait_for(what, test, seconds=20):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            value = test()
            if value:
                return value
            time.sleep(0.2)
        fail("timed out waiting for " + what)

    try:
        start(["sway", "-c", config], {"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                                       "WLR_RENDERER": "pixman"}, "sway.log")
        socket = wait_for("sway's socket", lambda: next(
            (n for n in sorted(os.listdir(run_dir)) if n.startswith("wayland-") and not n.endswith(".lock")), None))
        wayland_env = dict(env, WAYLAND_DISPLAY=socket)
        step("headless sway runs as uid %d on %s" % (uid, socket))

        # The seat's keyboard and pointer, ours: a German keyboard to begin with.
        driver = start([driver_program], {"WAYLAND_DISPLAY": socket}, stdin=subprocess.PIPE)

        def drive(command):
            driver.stdin.write(command + "\n")
            driver.stdin.flush()
            if driver.stdout.readline().strip() != "ok":
                fail("the input driver did not do: " + command)

        drive("keymap de")
        start(["weston-fullscreen"], {"WAYLAND_DISPLAY": socket}, "fullscreen.log")
        blue = (0, 0, 255)
        # The full-screen window draws a blue frame around the whole output.
        bare = wait_for("the full-screen window", lambda: (lambda s: s if s.getpixel((3, 360)) == blue and
                                                            s.getpixel((1276, 360)) == blue else None)(
            screenshot("fullscreen")))
        step("a full-screen window covers the output")

        fifo = os.path.join(run_dir, "keys.fifo")
        os.mkfifo(fifo, 0o600)
        os.chown(fifo, uid, gid)
        start([tappora], {"WAYLAND_DISPLAY": socket, "QT_QPA_PLATFORM": "offscreen", "SDL_AUDIODRIVER": "dummy",
                          "TAPPORA_INPUT_EVENTS": fifo}, "tappora.log")
        # The helper opens the FIFO once window 2 has started it.
        writer = wait_for("the input helper", lambda: _open_writer(fifo))
        step("tappora-input reads the recorded events")

        def band_left(image):
            """The left edge of what the band draws over the window's black, in its row; None when empty."""
            row = 50
            for x in range(640, 1270):
                if image.getpixel((x, row)) != bare.getpixel((x, row)):
                    return x
            return None

        os.write(writer, events((KEY_LEFTCTRL, 1), (KEY_LEFTSHIFT, 1)))
        two = wait_for("Control and Shift in the band", lambda: (lambda s: s if band_left(s) else None)(
            screenshot("two-keys")))
        left_two = band_left(two)
        os.write(writer, events((KEY_T, 1)))
        three = wait_for("T joining the band", lambda: (lambda s: s if (band_left(s) or 9999) < left_two - 20 else None)(
            screenshot("three-keys")))
        step("the band shows Control, Shift and T, its panel growing from %d to %d" % (left_two, band_left(three)))

        # Above the full-screen window, and nothing else of the screen changed: no ring anywhere.
        diff = ImageChops.difference(three, bare).getbbox()
        if diff is None or diff[1] < 0 or diff[3] > 110:
            fail("the screen changed outside the band: %s" % (diff,))
        if three.getpixel((3, 360)) != blue or three.getpixel((640, 600)) != bare.getpixel((640, 600)):
            fail("the full-screen window is no longer seen around the band")
        step("the band lies above the full-screen window in the top 110 rows, changes %s; no ring is drawn" % (diff,))

        # The pointer over the band is the window's below (which then gets the clicks there): the
        # window prints where the pointer is in its top left corner.
        text_row = (10, 38, 400, 52)
        drive("move 640 50")
        moved = wait_for("the window below to see the pointer", lambda: (lambda s: s if ImageChops.difference(
            s.crop(text_row), bare.crop(text_row)).getbbox() else None)(screenshot("pointer-over-band")))
        drive("move 300 600")
        below = wait_for("the window below to follow the pointer", lambda: (lambda s: s if ImageChops.difference(
            s.crop(text_row), moved.crop(text_row)).getbbox() else None)(screenshot("pointer-below-band")))
        # From here on the window's text says where the pointer is (in the left half, the band is
        # in the right one): the screen without the band is this.
        bare = bare.copy()
        bare.paste(below.crop((0, 0, 640, 720)), (0, 0))
        step("the pointer over the band belongs to the full-screen window below (it reports 640,50), so clicks there go to it")

        os.write(writer, events((KEY_T, 0), (KEY_LEFTSHIFT, 0), (KEY_LEFTCTRL, 0)))
        wait_for("the band to empty", lambda: ImageChops.difference(
            screenshot("released").crop((0, 0, 1280, 110)), bare.crop((0, 0, 1280, 110))).getbbox() is None)
        step("500 ms after the keys are released the band is empty again")

        def keycap(code, name):
            """The band's keycap for one key typed alone, once its press animation is over."""
            os.write(writer, events((code, 1)))
            wait_for("key %d in the band" % code, lambda: band_left(screenshot(name)))
            time.sleep(0.4)
            image = screenshot(name).crop((1100, 10, 1270, 100))
            os.write(writer, events((code, 0)))
            wait_for("the band to empty", lambda: band_left(screenshot(name + "-gone")) is None)
            return image

        german_y = keycap(KEY_Y, "de-y")  # Z on a German keyboard
        german_z = keycap(KEY_Z, "de-z")  # Y there
        drive("keymap us")
        drive("key %d 1" % KEY_LEFTSHIFT)
        drive("key %d 0" % KEY_LEFTSHIFT)
        us_z = keycap(KEY_Z, "us-z")
        if ImageChops.difference(german_y, us_z).getbbox() is not None:
            fail("the key at Y on a German keyboard does not show the keycap of Z")
        if ImageChops.difference(german_z, us_z).getbbox() is None:
            fail("the key at Z shows the same keycap on a German and a US keyboard")
        step("keys are named in the seat's layout: Y on a German keyboard shows Z, and the layout is followed")
        os.close(writer)
        print("sway live: 8 passed, 0 failed", flush=True)
    finally:
        for p in reversed(processes):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for p in processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
        if os.environ.get("KEEP_SWAY_RUN"):
            print("kept " + run_dir)
        else:
            shutil.rmtree(run_dir, ignore_errors=True)


def _open_writer(fifo):
    try:
        return os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    except OSError:
        return None


if __name__ == "__main__":
    main()
