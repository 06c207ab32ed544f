"""The settings window as a user (or a screen reader) reaches it: its controls are found on the
accessibility bus by their accessible names and clicked where the bus says they are on the screen.
No coordinate is written down anywhere."""

import time

from desktop import wait_until


class SettingsWindow:
    def __init__(self, desktop):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        self.desktop = desktop

    def window(self):
        """The shown settings window's X id; the tray icon is a small window of the same name and class."""
        ids = [w for w in self.desktop.window_ids(["--class", "tappora"])
               if self.desktop.run(["xdotool", "getwindowname", str(w)], check=False).stdout.strip() == "Tappora"
               and self.desktop.geometry(w)[2] >= 700]
        return ids[0] if ids else None

    def _application(self):
        """The process whose window is the settings window (the overlays are on the bus too)."""
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or app.get_name() != "tappora":
                continue
            app.clear_cache()  # pages are rebuilt: never trust an earlier picture of the tree
            for j in range(app.get_child_count()):
                window = app.get_child_at_index(j)
                if window is not None and window.get_name() == "Tappora":
                    return app
        return None

    def _walk(self, node, path, found, name, labels):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is None:
                continue
            here = path + [child]
            if child.get_name() == name and (child.get_role() == self.Atspi.Role.LABEL) == labels:
                found.append(here)
            self._walk(child, here, found, name, labels)

    def find(self, name, inside=None, labels=False):
        """Paths (ancestors first) to the showing controls named `name`, below an element named
        `inside` when given, deepest first. Labels are left out unless asked for: a tile, its title
        and the switch in it all carry the tile's title, and only the switch reacts to a click."""
        app = self._application()
        if app is None:
            return []
        found = []
        try:
            self._walk(app, [], found, name, labels)
            showing = [path for path in found
                       if path[-1].get_state_set().contains(self.Atspi.StateType.SHOWING)
                       and (inside is None or any(a.get_name() == inside for a in path[:-1]))]
        except Exception:  # the tree changed while it was read
            return []
        return sorted(showing, key=len, reverse=True)

    def box(self, node):
        """(x, y, width, height) of an element on the screen."""
        e = node.get_extents(self.Atspi.CoordType.SCREEN)
        return e.x, e.y, e.width, e.height

    def element(self, name, inside=None, deepest=True):
        """The control named `name` and the part of it that shows: the deepest such control (the
        switch in a tile), or the shallowest (a sidebar entry rather than the page's tile of that
        name). A control that a scrolled page cuts off at the top or bottom is scrolled into view; one
        cut off at the side (in a row that scrolls sideways) is taken by the part that shows."""
        def pick():
            paths = self.find(name, inside)
            return (paths[0] if deepest else paths[-1]) if paths else None
        for _ in range(40):
            path = wait_until(pick, 20, '"%s" in the settings window' % name)
            x, y, w, h = self.box(path[-1])
            left, top, right, bottom = x, y, x + w, y + h
            for ancestor in path[:-1]:
                ax, ay, aw, ah = self.box(ancestor)
                if top < ay or bottom > ay + ah:
                    break
                left, right = max(left, ax), min(right, ax + aw)
            else:
                if right - left >= 16:
                    return path[-1], (left, top, right - left, bottom - top)
                raise AssertionError('"%s" is cut off at the side' % name)
            # Turn the wheel over the part of the page that shows.
            button = "5" if bottom > ay + ah else "4"
            self.desktop.run(["xdotool", "mousemove", str(ax + aw // 2), str(ay + ah // 2), "click", button])
            time.sleep(0.2)
        raise AssertionError('"%s" cannot be scrolled into view' % name)

    def click(self, name, inside=None, deepest=True):
        """Clicks the centre of the control named `name` (of the part that shows); returns the point."""
        _, (x, y, w, h) = self.element(name, inside, deepest)
        self.desktop.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"])
        time.sleep(0.5)  # the write goes through the store and out to the overlays
        return x + w // 2, y + h // 2

    def open_page(self, entry, text, timeout=10):
        """Opens a page from its sidebar entry and waits for a text that only that page shows."""
        self.click(entry, deepest=False)
        wait_until(lambda: self.find(text, labels=True), timeout, '"%s" on the %s page' % (text, entry))
