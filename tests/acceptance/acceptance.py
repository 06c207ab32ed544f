#!/usr/bin/python3
"""Acceptance run of the whole product, driven only through what a user touches.

Tappora is installed from the build folder into a staging folder (as the package lays it out) and
started there on a private desktop (tests/acceptance/desktop.py). Keys and pointer motion come
from XTEST. Each step prints what it checked. Screenshots
of the steps are kept in the folder given by --artefacts.

Usage: acceptance.py --cmake CMAKE --build BUILD_DIR --artefacts DIR
"""

import argparse
import os
import subprocess
import sys
import time

from desktop import Desktop, wait_until
from settings_window import SettingsWindow

RING_COLOUR = (0x1E, 0xFF, 0x74)  # the default cursor colour
# Silence at the sink: nothing louder than -60 dBFS. Typing at the default volume peaks near 12000;
# a fresh recording of the null sink can start with a few samples of +-10.
SILENT = 32
TEMPLATE = "Laptop"  # a keycap template other than the default one
CHOSEN_RING = "FF3B30"  # the cursor colour typed on the Cursor page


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


def changed_pixels(image, box, before, tolerance=24):
    """Pixels in `box` that differ from the same pixels of `before`."""
    return count_pixels(image, box, lambda xy, rgb: distance(rgb, before.getpixel(xy)) > tolerance)


def pixels_near(image, box, colour, tolerance=60):
    """Pixels in `box` close to `colour`."""
    return count_pixels(image, box, lambda xy, rgb: distance(rgb, colour) <= tolerance)


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def count_pixels(image, box, test):
    x, y, w, h = box
    pixels = image.load()
    return sum(1 for py in range(max(y, 0), min(y + h, image.height))
               for px in range(max(x, 0), min(x + w, image.width)) if test((px, py), pixels[px, py]))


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

    def band_with_shift(self, name):
        """A screenshot taken while Shift is held, and the band's box (placed at the press)."""
        self.desktop.run(["xdotool", "keydown", "shift"])
        try:
            time.sleep(0.6)
            box = self.band_box()
            return self.shot(name), box
        finally:
            self.desktop.run(["xdotool", "keyup", "shift"])
            time.sleep(0.8)  # the released key leaves after its delay

    def keycaps_showing(self, name):
        """Holds Shift and counts the pixels of the band that changed."""
        before = self.shot(name + "-before")
        image, box = self.band_with_shift(name)
        return changed_pixels(image, box, before), box

    def typing_sound(self):
        """The loudest sample at the sink while a few letters are typed."""
        self.desktop.record()
        self.desktop.run(["xdotool", "type", "--delay", "120", "tappora"])
        return loudest(self.desktop.stop_recording())

    def ring_window(self):
        ids = self.desktop.window_ids(["--name", "^Tappora Mouse Overlay"])
        return ids[0] if ids else None

    def ring_after_move(self, name):
        """Moves the pointer by a relative motion (as a mouse does) to the left of the screen's
        centre, waits until the ring's window is centred on it; a screenshot, the ring's box and
        the pointer."""
        self.desktop.run(["xdotool", "mousemove", "960", "540"])
        self.desktop.run(["xdotool", "mousemove_relative", "--", "-200", "120"])
        px, py = self.desktop.pointer()

        def ring_on_pointer():
            window = self.ring_window()
            if not window:
                return None
            x, y, w, h = self.desktop.geometry(window)
            return (x, y, w, h) if abs(x + w // 2 - px) <= 2 and abs(y + h // 2 - py) <= 2 else None
        box = wait_until(ring_on_pointer, 10, "the ring to follow the pointer")
        return self.shot(name), box, (px, py)

    def settings_window(self):
        return self.ui.window()

    def tray_icon(self):
        """The centre of the icon that trayer embeds: a Tappora window inside trayer's window."""
        tx, ty, tw, th = self.desktop.geometry(self.desktop.window_ids(["--class", "trayer"])[0])
        for window in self.desktop.window_ids(["--class", "tappora"], visible=False):
            x, y, w, h = self.desktop.geometry(window)
            if 0 < w and 0 < h and tx <= x and ty <= y and x + w <= tx + tw and y + h <= ty + th:
                return x + w // 2, y + h // 2
        raise AssertionError("no Tappora icon in the tray")

    def brightness(self, image, box):
        x, y, w, h = box
        region = image.crop((x + w // 3, y + 20, x + w - 20, y + h - 20)).convert("L")
        return sum(region.getdata()) / (region.width * region.height)

    # ---- the run ----

    def start_and_count(self, what):
        self.tappora.start()
        wait_until(lambda: len(self.tappora.pids()) == 4, 30, "the three Tappora windows and their launcher")
        wait_until(self.settings_window, 30, "the settings window")
        time.sleep(1.5)  # the overlays ask for the settings once they are up
        step("%s: three processes run %s" % (what, self.tappora.executable))

    def main(self):
        self.install()
        self.desktop.start()
        step("desktop: Xvfb %s with openbox, xcompmgr, trayer, a session and accessibility bus, "
             "PulseAudio with a null sink" % self.desktop.env["DISPLAY"])
        self.ui = SettingsWindow(self.desktop)
        self.start_and_count("start")

        # The settings window announces itself with the class that the desktop entry names.
        entry = os.path.join(self.stage, "usr/share/applications/app.tappora.Tappora.desktop")
        wm_class = [line.split("=", 1)[1] for line in open(entry).read().splitlines() if line.startswith("StartupWMClass=")][0]
        xprop = self.desktop.run(["xprop", "-id", str(self.settings_window()), "WM_CLASS"]).stdout
        assert '"%s"' % wm_class in xprop, xprop
        step("the settings window's WM_CLASS (%s) holds the desktop entry's StartupWMClass %s" % (xprop.split("=")[1].strip(), wm_class))

        count, box = self.keycaps_showing("keycaps")
        assert count > 200, "the band shows %d changed pixels while Shift is held" % count
        step("holding Shift shows a keycap: %d pixels of the band %s changed (keycaps.png)" % (count, box))

        # The keystroke overlay loads its sound pack after it starts: on a busy machine the first
        # letters may come before the pack is in memory, so type again a few times.
        for attempt in range(1, 6):
            peak = self.typing_sound()
            if peak > 1000:
                break
        assert peak > 1000, "typing played nothing at the sink (loudest sample %d)" % peak
        step("typing plays sound at the null sink: loudest sample %d (typed %d time(s))" % (peak, attempt))

        before = self.desktop.pointer()
        ring, box, pointer = self.ring_after_move("ring")
        drawn = pixels_near(ring, box, RING_COLOUR)
        assert drawn > 100, "the ring draws %d pixels of its colour around the pointer" % drawn
        step("after a relative move from %s to %s the ring's window is centred on the pointer and draws "
             "%d pixels of its colour (ring.png)" % (before, pointer, drawn))

        self.settings_steps()

    def settings_steps(self):
        """Through the settings window, found by accessible names: every change is made with a click or
        a key, as a user makes it, and checked where it shows (band, sink, ring, window)."""
        # General page: Keystroke off hides the band, on shows it again.
        x, y = self.ui.click("Keystroke", inside="Keystroke")
        count, _ = self.keycaps_showing("keystroke-off")
        assert count == 0, "with Keystroke off the band still shows %d changed pixels" % count
        step('General page: a click on the "Keystroke" switch at (%d, %d) turns it off: holding Shift shows '
             'nothing (keystroke-off.png)' % (x, y))
        self.ui.click("Keystroke", inside="Keystroke")
        count, _ = self.keycaps_showing("keystroke-on")
        assert count > 200, "with Keystroke on again the band shows only %d changed pixels" % count
        step('the "Keystroke" switch on again: holding Shift shows a keycap, %d pixels changed '
             '(keystroke-on.png)' % count)

        # Keystroke page: another template changes the keycaps on the band.
        self.ui.open_page("Keystroke", "Choose Template")
        default, band = self.band_with_shift("template-default")
        x, y = self.ui.click(TEMPLATE)
        chosen, _ = self.band_with_shift("template-chosen")
        count = changed_pixels(chosen, band, default)
        assert count > 200, 'with "%s" chosen only %d pixels of the band differ' % (TEMPLATE, count)
        step('Keystroke page: a click on the template "%s" at (%d, %d): the keycap on the band changes, '
             '%d pixels differ (template-default.png, template-chosen.png)' % (TEMPLATE, x, y, count))

        # Sounds page: volume 0 is silence at the sink.
        self.ui.open_page("Sounds", 'Select "Thock" sound')
        self.ui.click("Volume")
        self.desktop.run(["xdotool", "key", "Home"])
        time.sleep(0.5)
        peak = self.typing_sound()
        assert peak <= SILENT, "with the volume at 0 the sink still hears samples up to %d" % peak
        step('Sounds page: the "Volume" slider clicked and moved to its start with Home: typing is silent '
             'at the sink (loudest sample %d)' % peak)

        # Cursor page: a colour typed into the highlight colour's field recolours the ring.
        self.ui.open_page("Cursor", "Highlight Color")
        x, y = self.ui.click("Highlight Color hex code")
        self.desktop.run(["xdotool", "key", "ctrl+a"])
        self.desktop.run(["xdotool", "type", CHOSEN_RING])
        self.desktop.run(["xdotool", "key", "Return"])
        drawn = self.ring_in(CHOSEN_RING, "ring-chosen")
        step('Cursor page: "%s" typed into the "Highlight Color" field at (%d, %d): the ring draws %d pixels '
             'of that colour (ring-chosen.png)' % (CHOSEN_RING, x, y, drawn))
        self.ui.open_page("General", "General")

        # Theme: the window turns dark.
        window = self.desktop.geometry(self.settings_window())
        light = self.brightness(self.shot("theme-light"), window)
        self.ui.click("Theme")
        dark = self.brightness(self.shot("theme-dark"), window)
        assert light > 180 and dark < 80, "the window's mean brightness went from %d to %d" % (light, dark)
        step('"Theme" switched on: the settings window turns dark, mean brightness %d -> %d '
             '(theme-light.png, theme-dark.png)' % (light, dark))

        # Restart: every change is still there.
        self.exit_from_settings("before the restart")
        self.start_and_count("restart")
        count, _ = self.keycaps_showing("restart-keycaps")
        assert count > 200, "after the restart the band shows only %d changed pixels" % count
        restarted, _ = self.band_with_shift("restart-template")
        same, other = changed_pixels(restarted, band, chosen), changed_pixels(restarted, band, default)
        assert same < 50 < other, "after the restart %d pixels of the band differ from %s, %d from Default" % (
            same, TEMPLATE, other)
        peak = self.typing_sound()
        assert peak <= SILENT, "after the restart the sink hears samples up to %d" % peak
        drawn = self.ring_in(CHOSEN_RING, "restart-ring")
        window = self.desktop.geometry(self.settings_window())
        dark = self.brightness(self.shot("restart-theme"), window)
        assert dark < 80, "after the restart the window's mean brightness is %d" % dark
        step("after the restart every change is still there: Keystroke on (a keycap shows), the template %s "
             "(%d pixels of the band differ from it, %d from Default), volume 0 (loudest sample %d at the "
             "sink), the ring in %s (%d pixels), dark theme (mean brightness %d)" % (
                 TEMPLATE, same, other, peak, CHOSEN_RING, drawn, dark))

        # Close hides the window; the tray icon brings it back.
        window = self.settings_window()
        self.ui.click("Close")
        wait_until(lambda: not self.settings_window(), 10, "the settings window to hide")
        assert len(self.tappora.pids()) == 4, "closing the window ended a process"
        step('"Close" hides the settings window; the three processes still run')
        x, y = self.tray_icon()
        self.desktop.run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
        shown = wait_until(self.settings_window, 10, "the tray icon to show the settings window")
        assert shown == window, "the tray showed another window"
        self.shot("shown-from-tray")
        step("a click on Tappora's icon in the tray at (%d, %d) shows the settings window again "
             "(shown-from-tray.png)" % (x, y))

        self.exit_from_settings("end")
        assert not self.tappora.pids(), "Tappora processes are left: %s" % self.tappora.pids()
        step("no Tappora process is left")

    def ring_in(self, hex_colour, name):
        """Moves the pointer and counts the ring's pixels of the colour given as six hex digits."""
        colour = tuple(int(hex_colour[i:i + 2], 16) for i in (0, 2, 4))
        drawn = 0
        for _ in range(5):  # the setting reaches window 1 through window 0's broadcast
            ring, box, _ = self.ring_after_move(name)
            drawn = pixels_near(ring, box, colour)
            if drawn > 100:
                break
            time.sleep(0.5)
        assert drawn > 100, "the ring draws only %d pixels of #%s" % (drawn, hex_colour)
        return drawn

    def exit_from_settings(self, what):
        self.ui.click("Exit", deepest=False)
        self.ui.click("Exit", inside="Exit Tappora")
        status = self.tappora.wait_for_exit()
        assert status == 0, "Tappora ended with status %s" % status
        step('%s: "Exit" in the sidebar, then "Exit" in the dialog "Exit Tappora", ends all three processes '
             'with status 0' % what)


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
