#!/usr/bin/python3
"""Takes the README's pictures from a real run: Tappora installed into a staging folder and started
on a private desktop (the acceptance run's, tests/acceptance/desktop.py). Writes into OUTPUT_DIR:
band.png (the keystroke band over the settings window), ring.png (the ring around the pointer) and
settings-<page>-<light|dark>.png for every page of the settings window in both themes, the Cursor
page scrolled to its end (settings-cursor-end-light.png) and the Sounds page's pack list open in the
dark theme (settings-sounds-list-dark.png). The pages
are opened and the theme switched through the window itself, found by accessible names.

Usage: screenshots.py CMAKE BUILD_DIR OUTPUT_DIR"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "acceptance"))
from desktop import Desktop, wait_until  # noqa: E402
from settings_window import SettingsWindow  # noqa: E402

# Each sidebar entry with a text that only its page shows (a page still being built shows none).
PAGES = [("General", "General"), ("Keystroke", "Choose Template"), ("Cursor", "Cursor Highlight"),
         ("Sounds", 'Select "Thock" sound'), ("About", "About")]
MARGIN = 12  # of desktop around the window's rounded corners


def main(cmake, build, out):
    desktop = Desktop()
    written = []
    try:
        stage = os.path.join(desktop.root, "stage")
        subprocess.run([cmake, "--install", build, "--prefix", "/usr"], env=dict(os.environ, DESTDIR=stage),
                       check=True, stdout=subprocess.DEVNULL)
        desktop.start()
        desktop._start([os.path.join(stage, "usr/bin/tappora")])
        ui = SettingsWindow(desktop)
        settings = wait_until(ui.window, 30, "the settings window")
        wait_until(lambda: desktop.window_ids(["--name", "^Tappora Mouse Overlay"]), 30, "the cursor overlay")
        time.sleep(2)

        def save(image, box, name):
            image.crop(box).save(os.path.join(out, name))
            written.append(name)

        # The band over a window: the settings window sits under the band's corner.
        desktop.run(["xdotool", "windowmove", "--sync", str(settings), "1100", "40"])
        desktop.run(["xdotool", "mousemove", "600", "700"])
        time.sleep(0.5)
        desktop.run(["xdotool", "keydown", "ctrl", "keydown", "shift", "keydown", "t"])
        time.sleep(0.6)
        shot = desktop.screenshot(os.path.join(desktop.root, "band.png"))
        desktop.run(["xdotool", "keyup", "t", "keyup", "shift", "keyup", "ctrl"])
        save(shot, (1000, 0, 1920, 300), "band.png")

        # The ring around the pointer, over the settings window.
        desktop.run(["xdotool", "mousemove", "1300", "450"])
        desktop.run(["xdotool", "mousemove_relative", "100", "50"])
        time.sleep(1)
        save(desktop.screenshot(os.path.join(desktop.root, "ring.png")), (1250, 350, 1550, 650), "ring.png")

        # Every page in the light theme, then the theme switched on the General page, and again.
        desktop.run(["xdotool", "windowmove", "--sync", str(settings), "300", "200"])
        time.sleep(1)
        for theme in ("light", "dark"):
            if theme == "dark":
                ui.open_page("General", "General")
                ui.click("Theme")
            for entry, text in PAGES:
                try:
                    ui.open_page(entry, text, timeout=5)
                except AssertionError:
                    print("the %s page shows nothing yet: no picture of it" % entry)
                    continue
                # The pointer (and the ring following it) away from the window, hover effects gone.
                desktop.run(["xdotool", "mousemove", "1800", "1000"])
                time.sleep(1)
                x, y, w, h = desktop.geometry(settings)
                shot = desktop.screenshot(os.path.join(desktop.root, "page.png"))
                box = (x - MARGIN, y - MARGIN, x + w + MARGIN, y + h + MARGIN)
                save(shot, box, "settings-%s-%s.png" % (entry.lower(), theme))
                if entry == "Cursor" and theme == "light":
                    # The wheel over the page, down to its end.
                    desktop.run(["xdotool", "mousemove", str(x + 450), str(y + 335)])
                    desktop.run(["xdotool", "click", "--repeat", "20", "--delay", "30", "5"])
                    desktop.run(["xdotool", "mousemove", "1800", "1000"])
                    time.sleep(1)
                    save(desktop.screenshot(os.path.join(desktop.root, "end.png")), box,
                         "settings-cursor-end-light.png")
                if entry == "Sounds" and theme == "dark":
                    ui.click('Select "Thock" sound')
                    time.sleep(1)
                    save(desktop.screenshot(os.path.join(desktop.root, "list.png")), box,
                         "settings-sounds-list-dark.png")
                    desktop.run(["xdotool", "key", "Escape"])
                    time.sleep(0.5)
    finally:
        desktop.stop()
    print("pictures written to %s: %s" % (out, " ".join(written)))


if __name__ == "__main__":
    main(*sys.argv[1:4])
