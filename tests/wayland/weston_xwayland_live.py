#!/usr/bin/env python3
"""Tappora in a Wayland session whose compositor has no layer-shell (headless weston with
XWayland, as GNOME would be): the band is the X11 window it is on X11, through XWayland, fed by
the input helper from a FIFO of recorded key events. Checks that the overlays stay on the X11 path
(the band window of 1280 × 88 at the top of the output, never the layer surface) and that the keys
typed reach it and are painted in it.
Usage: weston_xwayland_live.py TAPPORA [SCREENSHOT_DIR]"""

import os
import sys

from PIL import Image

from sway_session import Failure, WestonSession, events, run_checks, wait_for

KEY_LEFTCTRL, KEY_LEFTSHIFT, KEY_T = 29, 42, 20


def main():
    tappora = os.path.abspath(sys.argv[1])
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    session = WestonSession()

    def checks():
        print("ok: headless weston runs with XWayland on %s" % session.x_display, flush=True)
        writer = session.start_tappora(tappora, {"QT_QPA_PLATFORM": "xcb", "DISPLAY": session.x_display})
        print("ok: tappora-input reads the recorded events", flush=True)

        def band():
            tree = session.run_x(["xwininfo", "-root", "-tree"]).stdout
            return next((line.split()[0] for line in tree.splitlines() if "1280x88+0+" in line), None)

        # The first key places the band.
        os.write(writer, events((KEY_LEFTCTRL, 1), (KEY_LEFTSHIFT, 1), (KEY_T, 1)))
        window = wait_for("the band's X11 window", band)
        print("ok: the band is an X11 window of 1280 x 88 at the top of the output", flush=True)

        def painted():
            path = os.path.join(session.dir, "band.png")
            session.run_x(["import", "-window", window, path])
            if not os.path.exists(path):
                return None
            image = Image.open(path).convert("RGB")
            lit = sum(1 for x in range(900, 1280) for y in range(0, 88, 4) if image.getpixel((x, y)) != (0, 0, 0))
            return (image, lit) if lit > 200 else None

        image, lit = wait_for("the keys in the band window", painted, seconds=10, pause=0.05)
        if shots:
            os.makedirs(shots, exist_ok=True)
            image.save(os.path.join(shots, "weston-xwayland-band.png"))
        # Nothing is drawn in the left part of the band: the panel keeps to the right (0.98).
        if any(image.getpixel((x, 44)) != (0, 0, 0) for x in range(0, 600, 10)):
            raise Failure("the band is drawn where no keycap belongs")
        print("ok: Control, Shift and T are painted in the band (%d sampled pixels lit)" % lit, flush=True)
        os.write(writer, events((KEY_T, 0), (KEY_LEFTSHIFT, 0), (KEY_LEFTCTRL, 0)))
        wait_for("the band to empty", lambda: painted() is None, seconds=10)
        print("ok: the band empties after the release", flush=True)
        os.close(writer)

    run_checks(session, checks, "weston xwayland live", 5)


if __name__ == "__main__":
    main()
