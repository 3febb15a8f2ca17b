#!/usr/bin/python3
"""What keyboard and screen-reader users meet in the real tarnwick binary,
read through AT-SPI as a screen reader reads it, on a 1024 x 768 screen with
a window manager that draws frames.

- The first keyboard focus is on "Select watch bounds", not on the bell.
- The bell is a checkable button, checked while alerts are on.
- The preview has a name, and its description says what the watch found
  (watching, changed), announced as a property change when it changes.
- The help window, frame and all, fits the screen.

It uses the pieces of acceptance_harness.py and needs what they need.

usage: accessibility_test.py --tarnwick PATH --colour-window PATH
"""
import argparse
import sys

import acceptance_harness as harness
from acceptance_harness import Failure, log, wait_until

harness.SCREEN = (1024, 768)
harness.WATCHED = (740, 480, 240, 200)

PREVIEW = "Preview of the watched area"


class DescriptionEvents:
    """Every accessible-description change the app announces, in order."""

    def __init__(self):
        self.seen = []
        pyatspi = harness.atspi()
        pyatspi.Registry.registerEventListener(self.heard, "object:property-change:accessible-description")

    def heard(self, event):
        source = event.source
        self.seen.append((source.name, source.description))

    def pump(self):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait_for(self, name, description, timeout):
        def announced():
            self.pump()
            return (name, description) in self.seen
        wait_until(f"an announced description {description!r} of {name!r}", announced, timeout)
        self.seen.clear()


def states(accessible):
    accessible.clear_cache()
    return accessible.getState()


def first_focus_is_the_main_action(app):
    pyatspi = harness.atspi()
    select = app.control("Select watch bounds")
    wait_until("the keyboard focus on \"Select watch bounds\"",
               lambda: states(select).contains(pyatspi.STATE_FOCUSED), 5)
    bell = app.control("Alerts on")
    if states(bell).contains(pyatspi.STATE_FOCUSED):
        raise Failure("the bell holds the keyboard focus as well")
    log("the first focus is on \"Select watch bounds\"")


def bell_is_a_checkable_button(app):
    pyatspi = harness.atspi()
    bell = app.control("Alerts on")
    role = bell.getRoleName()
    if role not in ("toggle button", "check box"):
        raise Failure(f"the bell is a {role!r}, not a checkable button")
    if not states(bell).contains(pyatspi.STATE_CHECKED):
        raise Failure(f"the bell ({role}) is not checked while alerts are on: "
                      f"{[pyatspi.stateToString(s) for s in states(bell).getStates()]}")
    app.click("Alerts on")
    off = app.control("Alerts off")
    wait_until("the bell unchecked with alerts off", lambda: not states(off).contains(pyatspi.STATE_CHECKED), 3)
    app.click("Alerts off")
    on = app.control("Alerts on")
    wait_until("the bell checked again with alerts on", lambda: states(on).contains(pyatspi.STATE_CHECKED), 3)
    log(f"the bell is a checkable {role}, checked while alerts are on")


def preview_tells_what_the_watch_found(app, area, events):
    preview = app.control(PREVIEW)
    preview.clear_cache()
    if preview.description != "Not watching":
        raise Failure(f"before a watch the preview reads {preview.description!r}")
    harness.select_watched_area(app)
    events.wait_for(PREVIEW, "Watching", 3)
    area.paint(harness.BLUE)
    events.wait_for(PREVIEW, "Changed", 2 * harness.PERIOD + 1)
    area.paint(harness.GREEN)
    events.wait_for(PREVIEW, "Watching", 2 * harness.PERIOD + 1)
    log("the preview announces watching, changed and watching again")


def client_geometry(window):
    """x, y, width, height of a window's client area on the screen, as the X
    server has it (xdotool counts a reparenting window manager's offset twice)."""
    info = dict(line.strip().split(":", 1) for line in harness.run("xwininfo", "-id", str(window)).splitlines()
                if ":" in line)
    return tuple(int(info[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def frame_of(window):
    """x, y, width, height of a window with the frame its window manager drew."""
    x, y, width, height = client_geometry(window)
    extents = harness.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS").split("=")[-1]
    left, right, top, bottom = (int(value) for value in extents.split(","))
    return x - left, y - top, width + left + right, height + top + bottom


def help_window_fits_the_screen(app):
    app.click("Help")
    app.click("Tarnwick Help")
    window = wait_until("a window titled \"Tarnwick Help\"", lambda: app.window_titled("Tarnwick Help"), 5)
    # The frame arrives after the window is mapped; the window then fits itself.
    def fitted():
        x, y, width, height = frame_of(window)
        return x >= 0 and y >= 0 and x + width <= harness.SCREEN[0] and y + height <= harness.SCREEN[1]
    try:
        wait_until("the help window within the screen", fitted, 5)
    except Failure:
        raise Failure(f"the help window's frame {frame_of(window)} leaves the {harness.SCREEN} screen")
    width, height = client_geometry(window)[2:]
    if width > 780 or height > 760:
        raise Failure(f"the help window's content is {width} x {height}, more than 780 x 760")
    log(f"the help window, frame included, is {frame_of(window)} on a {harness.SCREEN} screen")


def walk(args, processes):
    harness.start_x_desktop(processes)
    area = harness.WatchedArea(processes, args.colour_window, harness.GREEN)

    env = harness.app_environment()
    events = DescriptionEvents()
    app = harness.Tarnwick(processes, args.tarnwick, env)
    harness.check_apart(app.window)
    try:
        first_focus_is_the_main_action(app)
        bell_is_a_checkable_button(app)
        preview_tells_what_the_watch_found(app, area, events)
        help_window_fits_the_screen(app)
    except Exception:
        harness.keep_pictures(app)
        raise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnwick", required=True)
    parser.add_argument("--colour-window", required=True)
    return harness.run_test("accessibility", walk, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
