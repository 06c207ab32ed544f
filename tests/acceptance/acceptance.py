#!/usr/bin/env python3
"""Acceptance run of the whole product, driven only through what a user touches.

Tappora is installed from the build folder into a staging folder (as the package lays it out) and
started there on a private desktop (tests/acceptance/desktop.py). The settings window's controls
are found through the accessibility bus by their accessible names and clicked where the bus says
they are; keys and pointer motion come from XTEST. Each step prints what it checked. Screenshots
of the steps are kept in the folder given by --artefacts.

Usage: acceptance.py --cmake CMAKE --build BUILD_DIR --artefacts DIR
"""

import argparse
import os
import subprocess
import sys
import time

from desktop import Desktop, wait_until

BACKGROUND = (0x3A, 0x6E, 0xA5)


def step(text):
    print("ok: " + text, flush=True)


class Tappora:
    """The staged executable and the processes running it."""

    def __init__(self, desktop, executable):
        self.desktop = desktop
        self.executable = os.path.realpath(executable)
        self.process = None

    def start(self):
        self.process = self.desktop._start([self.executable])

    def pids(self):
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.readlink("/proc/%s/exe" % entry) == self.executable:
                    found.append(int(entry))
            except OSError:
                pass
        return found

    def wait_for_exit(self, timeout=20):
        wait_until(lambda: not self.pids(), timeout, "every Tappora process to end")
        if self.process is not None:
            status = self.process.wait(5)
            self.desktop.processes.remove(self.process)
            self.process = None
            return status
        return None


class Accessible:
    """The settings window as the accessibility bus shows it."""

    def __init__(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi

    def application(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() in ("tappora", "Tappora"):
                return app
        return None

    def _walk(self, node, path, found, name):
        try:
            count = node.get_child_count()
        except Exception:
            return
        for i in range(count):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            here = path + [child]
            if child.get_name() == name:
                found.append(here)
            self._walk(child, here, found, name)

    def find(self, name, inside=None):
        """Showing elements named `name` (optionally below an element named `inside`), deepest
        first: a tile and the switch in it share the tile's title, and the switch is wanted."""
        app = self.application()
        if app is None:
            return []
        found = []
        self._walk(app, [], found, name)
        showing = []
        for path in found:
            node = path[-1]
            if not node.get_state_set().contains(self.Atspi.StateType.SHOWING):
                continue
            if inside is not None and not any(a.get_name() == inside for a in path[:-1]):
                continue
            showing.append((len(path), sum(1 for a in path[:-1] if a.get_name() == name), node))
        showing.sort(key=lambda t: (-t[1], -t[0]))
        return [node for _, _, node in showing]

    def centre(self, node):
        box = node.get_extents(self.Atspi.CoordType.SCREEN)
        return box.x + box.width // 2, box.y + box.height // 2, box


def changed_pixels(image, box, before=None, tolerance=24):
    """Pixels in `box` that differ from the same pixels of `before`, or from the desktop's colour."""
    x, y, w, h = box
    count = 0
    pixels = image.load()
    old = before.load() if before is not None else None
    for py in range(max(y, 0), min(y + h, image.height)):
        for px in range(max(x, 0), min(x + w, image.width)):
            r, g, b = pixels[px, py]
            br, bg, bb = old[px, py] if old is not None else BACKGROUND
            if abs(r - br) + abs(g - bg) + abs(b - bb) > tolerance:
                count += 1
    return count


def loudest(samples):
    return max((abs(s) for s in samples), default=0)


class Run:
    def __init__(self, args):
        self.args = args
        self.desktop = Desktop()
        self.stage = os.path.join(self.desktop.root, "stage")
        self.shots = args.artefacts
        os.makedirs(self.shots, exist_ok=True)

    def install(self):
        env = dict(os.environ, DESTDIR=self.stage)
        subprocess.run([self.args.cmake, "--install", self.args.build, "--prefix", "/usr"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        step("installed into a staging folder: " + self.stage)
        self.tappora = Tappora(self.desktop, os.path.join(self.stage, "usr/bin/tappora"))

    def shot(self, name):
        return self.desktop.screenshot(os.path.join(self.shots, name + ".png"))

    # ---- the overlays ----

    def band_window(self):
        ids = self.desktop.window_ids(["--name", "^Tappora overlay"], visible=False)
        return ids[0] if ids else None

    def band_box(self):
        window = wait_until(self.band_window, 20, "the keystroke band's window")
        return self.desktop.geometry(window)

    def keycaps_showing(self, name):
        """Holds Shift and counts the band's pixels that changed; releases Shift."""
        box = self.band_box()
        before = self.shot(name + "-before")
        self.desktop.run(["xdotool", "keydown", "shift"])
        try:
            time.sleep(0.6)
            return changed_pixels(self.shot(name), box, before), box
        finally:
            self.desktop.run(["xdotool", "keyup", "shift"])
            time.sleep(0.8)  # the released key leaves after its delay

    def typing_sound(self):
        """The loudest sample at the sink while a few letters are typed."""
        self.desktop.record()
        self.desktop.run(["xdotool", "type", "--delay", "120", "tappora"])
        return loudest(self.desktop.stop_recording())

    def ring_window(self):
        ids = self.desktop.window_ids(["--name", "^Tappora Mouse Overlay"])
        return ids[0] if ids else None

    # ---- the settings window ----

    def click(self, name, inside=None):
        """Clicks the element named `name` where the accessibility bus says it is."""
        nodes = wait_until(lambda: self.a11y.find(name, inside), 20, '"%s" in the settings window' % name)
        x, y, box = self.a11y.centre(nodes[0])
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        time.sleep(0.3)
        return box

    def settings_window(self):
        ids = [w for w in self.desktop.window_ids(["--class", "tappora"])
               if self.desktop.run(["xdotool", "getwindowname", str(w)], check=False).stdout.strip() == "Tappora"]
        return ids[0] if ids else None

    def tray_icon(self):
        """The icon that trayer embeds: a Tappora window inside trayer's window."""
        trayers = self.desktop.window_ids(["--class", "trayer"])
        tree = self.desktop.run(["xwininfo", "-root", "-tree"]).stdout
        for window in self.desktop.window_ids(["--class", "tappora"], visible=False):
            tray_x, tray_y, tray_w, tray_h = self.desktop.geometry(trayers[0])
            x, y, w, h = self.desktop.geometry(window)
            if 0 < w <= tray_w and 0 < h <= tray_h and tray_x <= x < tray_x + tray_w and tray_y <= y < tray_y + tray_h:
                return window, (x + w // 2, y + h // 2)
        raise AssertionError("no Tappora icon in the tray:\n" + tree)

    # ---- the run ----

    def start_and_count(self, what):
        self.tappora.start()
        wait_until(lambda: len(self.tappora.pids()) == 3, 30, "three Tappora processes")
        wait_until(self.settings_window, 30, "the settings window")
        time.sleep(1.5)  # the overlays ask for the settings once they are up
        step("%s: three processes run %s" % (what, self.tappora.executable))

    def exit_from_settings(self, what):
        self.click("Exit")
        self.click("Exit", inside="Exit Tappora")
        status = self.tappora.wait_for_exit()
        assert status == 0, "Tappora ended with status %s" % status
        step("%s: Exit in the settings window ends all three processes with status 0" % what)

    def main(self):
        self.install()
        self.desktop.start()
        step("desktop: Xvfb %s with openbox, xcompmgr, trayer, a session and accessibility bus, "
             "PulseAudio with a null sink" % self.desktop.env["DISPLAY"])
        self.a11y = Accessible()
        self.start_and_count("start")

        # The settings window announces itself with the class that the desktop entry names.
        entry = os.path.join(self.stage, "usr/share/applications/app.tappora.Tappora.desktop")
        wm_class = [line.split("=", 1)[1] for line in open(entry).read().splitlines() if line.startswith("StartupWMClass=")][0]
        xprop = self.desktop.run(["xprop", "-id", str(self.settings_window()), "WM_CLASS"]).stdout
        assert '"%s"' % wm_class in xprop, xprop
        step("the settings window's WM_CLASS (%s) holds the desktop entry's StartupWMClass %s" % (xprop.split("=")[1].strip(), wm_class))

        count, box = self.keycaps_showing("keycaps")
        assert count > 200, "the band shows %d changed pixels while Shift is held" % count
        step("holding Shift shows a keycap: %d pixels of the band %s differ from the desktop (keycaps.png)" % (count, box))

        peak = self.typing_sound()
        assert peak > 1000, "typing played nothing at the sink (loudest sample %d)" % peak
        step("typing plays sound at the null sink: loudest sample %d" % peak)

        before = self.desktop.pointer()
        self.desktop.run(["xdotool", "mousemove", "960", "540"])
        self.desktop.run(["xdotool", "mousemove_relative", "--", "-200", "120"])
        pointer = self.desktop.pointer()

        def ring_on_pointer():
            window = self.ring_window()
            if not window:
                return None
            x, y, w, h = self.desktop.geometry(window)
            return (x + w // 2, y + h // 2, w, h) if abs(x + w // 2 - pointer[0]) <= 2 and abs(y + h // 2 - pointer[1]) <= 2 else None
        cx, cy, w, h = wait_until(ring_on_pointer, 10, "the ring to follow the pointer")
        ring = self.shot("ring")
        drawn = changed_pixels(ring, (cx - w // 2, cy - h // 2, w, h))
        assert drawn > 100, "the ring draws %d pixels around the pointer" % drawn
        step("after a relative move from %s to %s the ring's window is centred on the pointer and draws %d pixels (ring.png)"
             % (before, pointer, drawn))

        # General page: Keystroke off hides the band, on shows it again.
        self.click("Keystroke", inside="Keystroke")
        count, _ = self.keycaps_showing("keystroke-off")
        assert count == 0, "with Keystroke off the band still shows %d pixels" % count
        step('"Keystroke" switched off: holding Shift shows nothing (keystroke-off.png)')
        self.click("Keystroke", inside="Keystroke")
        count, _ = self.keycaps_showing("keystroke-on")
        assert count > 200, "with Keystroke on again the band shows only %d pixels" % count
        step('"Keystroke" switched on again: holding Shift shows a keycap, %d pixels (keystroke-on.png)' % count)

        # Volume 0: silence at the sink.
        self.click("Volume")
        self.desktop.run(["xdotool", "key", "Home"])
        time.sleep(0.5)
        peak = self.typing_sound()
        assert peak == 0, "with the volume at 0 the sink still hears samples up to %d" % peak
        step("Volume set to 0 (click on the slider, Home): typing is silent at the sink")

        # Cursor highlight off, kept for the restart.
        self.click("Cursor", inside="Cursor")
        wait_until(lambda: not self.ring_window(), 10, "the ring to hide")
        step('"Cursor" switched off: the ring\'s window is hidden')

        # Restart: every change is still there.
        self.exit_from_settings("before the restart")
        self.start_and_count("restart")
        count, _ = self.keycaps_showing("restart-keycaps")
        assert count > 200, "after the restart the band shows only %d pixels" % count
        peak = self.typing_sound()
        assert peak == 0, "after the restart the sink hears samples up to %d" % peak
        self.desktop.run(["xdotool", "mousemove_relative", "--", "50", "50"])
        time.sleep(1)
        assert not self.ring_window(), "after the restart the ring shows again"
        step("after the restart: Keystroke still on (keycap shows), volume still 0 (silence), Cursor still off (no ring)")

        # Close hides the window; the tray icon brings it back.
        window = self.settings_window()
        self.click("Close")
        wait_until(lambda: not self.settings_window(), 10, "the settings window to hide")
        assert len(self.tappora.pids()) == 3, "closing the window ended a process"
        step("Close hides the settings window; three processes still run")
        _, (x, y) = self.tray_icon()
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        shown = wait_until(self.settings_window, 10, "the tray icon to show the settings window")
        assert shown == window, "the tray showed another window"
        self.shot("shown-from-tray")
        step("a click on the tray icon at (%d, %d) shows the settings window again (shown-from-tray.png)" % (x, y))

        self.exit_from_settings("end")
        assert not self.tappora.pids(), "Tappora processes are left: %s" % self.tappora.pids()
        step("no Tappora process is left")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--artefacts", required=True)
    run = Run(parser.parse_args())
    try:
        run.main()
    except Exception as error:
        print("FAILED: %s" % error, flush=True)
        for name in sorted(os.listdir(run.desktop.root)):
            if name.endswith(".log"):
                with open(os.path.join(run.desktop.root, name), errors="replace") as f:
                    tail = f.read()[-2000:]
                print("---- %s\n%s" % (name, tail))
        raise
    finally:
        run.desktop.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
