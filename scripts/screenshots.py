#!/usr/bin/python3
"""Takes the README's pictures from a real run: Tappora installed into a staging folder and started
on a private desktop (the acceptance run's, tests/acceptance/desktop.py), its settings window moved
under the keystroke band. Writes docs/images/band.png and docs/images/ring.png.

Usage: screenshots.py CMAKE BUILD_DIR OUTPUT_DIR"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "acceptance"))
from desktop import Desktop, wait_until  # noqa: E402


def main(cmake, build, out):
    desktop = Desktop()
    try:
        stage = os.path.join(desktop.root, "stage")
        subprocess.run([cmake, "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=stage),
                       check=True, stdout=subprocess.DEVNULL)
        desktop.start()
        desktop._start([os.path.join(stage, "usr/bin/tappora")])
        settings = wait_until(lambda: [w for w in desktop.window_ids(["--class", "tappora"])
                                       if desktop.run(["xdotool", "getwindowname", str(w)]).stdout.strip() == "Tappora"],
                              30, "the settings window")[0]
        wait_until(lambda: desktop.window_ids(["--name", "^Tappora Mouse Overlay"]), 30, "the cursor overlay")
        time.sleep(2)

        # The band over a window: the settings window sits under the band's corner.
        desktop.run(["xdotool", "windowmove", "--sync", str(settings), "1100", "40"])
        desktop.run(["xdotool", "mousemove", "600", "700"])
        time.sleep(0.5)
        desktop.run(["xdotool", "keydown", "ctrl", "keydown", "shift", "keydown", "t"])
        time.sleep(0.6)
        shot = desktop.screenshot(os.path.join(desktop.root, "band.png"))
        desktop.run(["xdotool", "keyup", "t", "keyup", "shift", "keyup", "ctrl"])
        shot.crop((1000, 0, 1920, 300)).save(os.path.join(out, "band.png"))

        # The ring around the pointer, over the settings window.
        desktop.run(["xdotool", "mousemove", "1300", "450"])
        desktop.run(["xdotool", "mousemove_relative", "100", "50"])
        time.sleep(1)
        shot = desktop.screenshot(os.path.join(desktop.root, "ring.png"))
        shot.crop((1250, 350, 1550, 650)).save(os.path.join(out, "ring.png"))
    finally:
        desktop.stop()
    print("pictures written to " + out)


if __name__ == "__main__":
    main(*sys.argv[1:4])
