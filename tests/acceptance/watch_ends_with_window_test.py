#!/usr/bin/python3
"""A watch belongs to its window: closing a main window ends its watch.

Two main windows, the first minimised so that the app keeps running when the
second closes; a watch in the second; the second closed; then a change in the
watched area. No bark may follow, and quitting afterwards must end the app
cleanly (in the sanitizer build, with nothing for LeakSanitizer to report).

Uses acceptance_harness.py and needs what it needs.

usage: watch_ends_with_window_test.py --tarnwick PATH --colour-window PATH
"""
import argparse
import sys

import acceptance_harness as harness
from acceptance_harness import Failure, log, run, wait_until


def main_windows(app):
    """The app's visible windows titled "Tarnwick", oldest first."""
    return sorted(window for window in app.windows()
                  if run("xdotool", "getwindowname", str(window), check=False).strip() == "Tarnwick")


def accessible_window(app, window):
    """The accessible top-level object of an X window of the app: the one
    whose extents are centred within the window's geometry."""
    x, y, width, height = harness.window_geometry(window)
    app.accessible.clear_cache()
    for child in app.accessible:
        extents = child.queryComponent().getExtents(harness.atspi().DESKTOP_COORDS)
        centre = (extents.x + extents.width // 2, extents.y + extents.height // 2)
        if x <= centre[0] < x + width and y <= centre[1] < y + height:
            return child
    return None


def look_only_in(app, window):
    """Makes the harness find controls in the given window alone: with two main
    windows each control is there twice, and a minimised window's controls
    still read as showing."""
    frame = wait_until(f"window {window} on the accessibility bus", lambda: accessible_window(app, window), 5)
    app.find = lambda names: (frame.clear_cache(), harness.find(frame, names))[1]


def open_second_window(app):
    first = app.window
    app.click("File")
    app.click("New Window")
    second = wait_until("a second main window", lambda: [w for w in main_windows(app) if w != first], 5)[0]
    # Away from the watched area, wherever the window manager put it.
    run("xdotool", "windowmove", "--sync", str(second), "40", "40")
    harness.check_apart(second)
    log(f"second main window {second} at {harness.window_geometry(second)}")
    return second


def minimise(app, window):
    run("xdotool", "windowminimize", "--sync", str(window))
    wait_until("the first window to be minimised", lambda: window not in app.windows(), 5)
    log(f"main window {window} minimised")


def close_window(app, window):
    run("wmctrl", "-i", "-c", str(window))
    wait_until("the second window to close", lambda: window not in app.windows(), 5)
    if app.process.poll() is not None:
        raise Failure(f"the app ended (exit code {app.process.returncode}) when the second window closed, "
                      "though the first is minimised")
    log("the second window closed; the app runs on")


def no_bark_after_the_window_closed(app, area, sound):
    mark = sound.mark()
    area.paint(harness.BLUE)
    harness.holds_for("silence after the watched area changed", lambda: not sound.heard_since(mark),
                      3 * harness.PERIOD + 0.5)
    if app.process.poll() is not None:
        raise Failure(f"the app ended (exit code {app.process.returncode}) while it should run on")
    log("a change after the window closed raises no alarm")


def walk(args, processes):
    harness.start_x_desktop(processes)
    sound = harness.SoundRecorder(processes)
    area = harness.WatchedArea(processes, args.colour_window, harness.GREEN)

    env = harness.app_environment()
    app = harness.Tarnwick(processes, args.tarnwick, env)
    harness.check_apart(app.window)
    first = app.window
    try:
        second = open_second_window(app)
        minimise(app, first)
        # The harness's road watches the window in app.window.
        app.window = second
        look_only_in(app, second)
        harness.select_watched_area(app)
        close_window(app, second)
        no_bark_after_the_window_closed(app, area, sound)
    except Exception:
        # A picture of a window that has gone would wait for one for ever.
        if app.window not in app.windows():
            app.window = first
        harness.keep_pictures(app)
        raise
    app.window = first
    harness.closing_quits(app)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnwick", required=True)
    parser.add_argument("--colour-window", required=True)
    return harness.run_test("watch-ends", walk, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
