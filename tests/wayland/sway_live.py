#!/usr/bin/env python3
"""Tappora in a Wayland session, for real: headless sway (run as an unprivileged user, since sway
will not run as root), a full-screen window, Tappora with its input helper reading a FIFO of
recorded kernel events, and grim for screenshots.

Checks: the band is a layer surface above the full-screen window and shows the keys typed
(Control, Shift, then T), leaves the window around it untouched, empties after the keys are
released; window 1 draws no ring anywhere (sway does not tell where the pointer is); the pointer
over the band is the full-screen window's; keys are named in the layout of the seat's keyboard,
followed when it changes (de, then us) and when its keys switch layouts; a click on a keycap
reaches the window below; an output plugged in later is followed.
Usage: sway_live.py TAPPORA_EXECUTABLE INPUT_DRIVER [SCREENSHOT_DIR]"""

import os
import subprocess
import sys
import time

from PIL import ImageChops

from sway_session import Failure, SwaySession, events, run_checks, wait_for

KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_LEFTALT, KEY_T, KEY_Y, KEY_Z = 29, 42, 56, 20, 21, 44
BTN_RIGHT = 0x111


def step(message):
    print("ok: " + message, flush=True)


def fail(message):
    raise Failure(message)


def main():
    tappora = os.path.abspath(sys.argv[1])
    driver_program = os.path.abspath(sys.argv[2])
    session = SwaySession(sys.argv[3] if len(sys.argv) > 3 else None)
    start, screenshot = session.start, session.screenshot

    def checks():
        step("headless sway runs as uid %d on %s" % (session.uid, session.env["WAYLAND_DISPLAY"]))
        # The seat's keyboard and pointer, ours: a German keyboard to begin with.
        driver = start([session.stage(driver_program)], stdin=subprocess.PIPE)

        def drive(command):
            driver.stdin.write(command + "\n")
            driver.stdin.flush()
            if driver.stdout.readline().strip() != "ok":
                fail("the input driver did not do: " + command)

        drive("keymap de")
        start(["weston-fullscreen"], log="fullscreen.log")
        blue = (0, 0, 255)
        # The full-screen window draws a blue frame around the whole output.
        bare = wait_for("the full-screen window", lambda: (lambda s: s if s.getpixel((3, 360)) == blue and
                                                            s.getpixel((1276, 360)) == blue else None)(
            screenshot("fullscreen")))
        step("a full-screen window covers the output")

        # The band is to show on a second display, which comes later: until then on the only one.
        writer = session.start_tappora(tappora, settings={"key_stroke_display_number": 2})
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
            """The band's keycap for one key typed alone, once its press animation is over (the
            seat's keyboard repeats only after 10 s)."""
            os.write(writer, events((code, 1)))
            wait_for("key %d in the band" % code, lambda: band_left(screenshot(name)))
            time.sleep(0.3)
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

        # Two layouts, switched by keys: the compositor tells the active one only to the window with
        # the keyboard focus, so Tappora follows the keymap's own switch on the keys it reads.
        drive("keymap de,us grp:alt_shift_toggle")
        drive("key %d 1" % KEY_LEFTSHIFT)
        drive("key %d 0" % KEY_LEFTSHIFT)
        first = keycap(KEY_Y, "de-us-y")
        os.write(writer, events((KEY_LEFTALT, 1), (KEY_LEFTSHIFT, 1), (KEY_LEFTSHIFT, 0), (KEY_LEFTALT, 0)))
        wait_for("the band to empty", lambda: band_left(screenshot("switched")) is None)
        second = keycap(KEY_Z, "de-us-z")
        if ImageChops.difference(first, us_z).getbbox() is not None:
            fail("the key at Y in the first (German) layout does not show the keycap of Z")
        if ImageChops.difference(second, us_z).getbbox() is not None:
            fail("after Alt+Shift the key at Z does not show Z: the switch to the second (US) layout was missed")
        step("Alt+Shift switches from the first layout (de) to the second (us), and the keys follow")

        # A click on a keycap of the band goes to the window below: a right click there opens the
        # full-screen window's menu at the pointer, under the band (only its edge beside the keycap
        # shows), and the keycap stays as it was.
        os.write(writer, events((KEY_LEFTSHIFT, 1)))
        shown = wait_for("Shift in the band", lambda: band_left(screenshot("shift")))
        time.sleep(0.3)
        drive("move %d 50" % (shown + 30))
        time.sleep(0.2)
        before = screenshot("before-click")
        keycap = (shown, 10, shown + 140, 95)

        def menu_opened(image):
            """What changed on screen apart from the keycap; None when nothing did."""
            rest = image.copy()
            rest.paste(before.crop(keycap), keycap[:2])
            return ImageChops.difference(rest, before).getbbox()

        drive("button %d 1" % BTN_RIGHT)
        drive("button %d 0" % BTN_RIGHT)
        after = wait_for("the window below to open its menu", lambda: (lambda s: s if menu_opened(s) else None)(
            screenshot("menu")))
        if ImageChops.difference(after.crop(keycap), before.crop(keycap)).getbbox() is not None:
            fail("the band changed when it was clicked")
        step("a right click on the Shift keycap opened the full-screen window's menu under the band, at %s; the "
             "keycap did not change" % (menu_opened(after),))
        os.write(writer, events((KEY_LEFTSHIFT, 0)))

        # An output plugged in while Tappora runs: the band is set to show on the second display,
        # which did not exist when Tappora started (so far it showed on the only one). The next key
        # shows it on the new output, across its width (its keycaps at its right edge), and the
        # first output's top stays as it was.
        session.swaymsg("create_output")
        session.swaymsg("output HEADLESS-2 resolution 1024x600 position 1280 0")

        def settled():
            """Both outputs, once neither changes for 0.3 s (the band has gone after the click)."""
            images = [screenshot("first-output", "HEADLESS-1"), screenshot("second-output", "HEADLESS-2")]
            time.sleep(0.3)
            again = [screenshot("first-output", "HEADLESS-1"), screenshot("second-output", "HEADLESS-2")]
            return images if images[1].size == (1024, 600) and all(
                ImageChops.difference(a, b).getbbox() is None for a, b in zip(images, again)) else None

        first_before, alone = wait_for("both outputs to be still", settled)
        os.write(writer, events((KEY_LEFTSHIFT, 1)))
        changed = wait_for("Shift in the band on the second output", lambda: ImageChops.difference(
            screenshot("second-output-shift", "HEADLESS-2"), alone).getbbox())
        if changed[3] > 110 or changed[2] < 1024 - 60:
            fail("the band on the second output is not in its top rows at its right edge: %s" % (changed,))
        first = ImageChops.difference(screenshot("first-output-shift", "HEADLESS-1"), first_before).getbbox()
        if first is not None and first[1] < 110:
            fail("the band still shows on the first output: %s" % (first,))
        os.write(writer, events((KEY_LEFTSHIFT, 0)))
        step("the second display, plugged in after the start, shows the band at %s" % (changed,))
        os.close(writer)

    run_checks(session, checks, "sway live", 11)


if __name__ == "__main__":
    main()
