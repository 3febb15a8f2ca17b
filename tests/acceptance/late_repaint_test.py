#!/usr/bin/python3
"""Selections over windows that repaint late, with and without a compositing
manager that fades windows out, and over the app's own title bar and menu
bar: with nothing on screen changed no alarm ever fires, and a real change
still alarms on the first capture that sees it.

Without a compositing manager a window that lay under the selection overlay
repaints only when it gets its Expose, and busy toolkit windows take some
hundred milliseconds to do that; a fading compositing manager blends the
overlay out for as long. The watched windows here are plain X clients
(LateRepaintWindow) that fill their content 500 ms after each Expose, one
with no background (the server leaves the overlay's pixels until then) and
one with a background colour (the server fills that in at once).

Runs the real app on its own Xvfb with openbox, as acceptance_test.py does,
and uses acceptance_harness.py. It needs DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER, as
scripts/test provides them.

usage: late_repaint_test.py --tarnwick PATH --late-window PATH
"""
import argparse
import select
import subprocess
import sys
import time

import acceptance_harness as harness
from acceptance_harness import Failure, log, wait_until, holds_for, PERIOD

DELAY_MS = 500
ORANGE = (200, 120, 40)
PURPLE = (120, 40, 160)
GREY = (90, 90, 90)
CHANGED = (200, 120, 90)
# Side by side, apart from the main window: (x, y, width, height).
BARE = (880, 700, 160, 200)         # no background
FILLED = (1040, 700, 160, 200)      # a grey background
INSET = 30


class LateWindow:
    """A LateRepaintWindow client; paint() returns once the new colour is on the screen."""

    def __init__(self, processes, program, name, rect, colour, background):
        self.process = processes.start(
            name, [program, *map(str, rect), harness.hex_colour(colour), str(DELAY_MS),
                   harness.hex_colour(background) if background else "none"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=None, text=True)
        self.expect(colour, 5 + DELAY_MS / 1000)

    def expect(self, colour, timeout):
        if not select.select([self.process.stdout], [], [], timeout)[0]:
            raise Failure(f"the late window did not show {harness.hex_colour(colour)} within {timeout} s")
        line = self.process.stdout.readline().strip()
        if line != harness.hex_colour(colour):
            raise Failure(f"the late window reported {line!r} instead of {harness.hex_colour(colour)}")

    def paint(self, colour):
        self.process.stdin.write(harness.hex_colour(colour) + "\n")
        self.process.stdin.flush()
        self.expect(colour, 5)


def preview_border(app):
    """The border around the preview of both windows: "red", "white", "none" or "absent"."""
    picture = app.picture()
    boxes = [picture.box_of(colour) for colour in (ORANGE, PURPLE)]
    if None in boxes or any(box[2] - box[0] < 8 or box[3] - box[1] < 8 for box in boxes):
        return "absent"
    box = (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))
    return harness.border_around(picture, box)


def red_pixels(app):
    picture = app.picture()
    return sum(1 for y in range(picture.height) for x in range(0, picture.width, 2)
               if harness.is_red(picture.pixel(x, y)))


def select_area(app, start, end):
    # The overlay is drawn once the screen under the drag start reads darker.
    before = harness.screen_pixel(*start)
    app.click("Select watch bounds")
    wait_until("the selection overlay over the whole screen", app.covering_window, 5)
    wait_until("the overlay to cover the screen", lambda: harness.screen_pixel(*start) != before, 5)
    harness.drag(start, end)
    wait_until("the overlay to go", lambda: not app.covering_window(), 3)


def quiet_then(sound):
    """Waits until an earlier alarm has played out; returns a mark to hear from."""
    wait_until("silence", lambda: sound.silent_for_last(1.0), 10)
    return sound.mark()


def watch_the_late_windows(app, sound, bare, periods):
    select_area(app, (BARE[0] + INSET, BARE[1] + INSET), (FILLED[0] + FILLED[2] - INSET, FILLED[1] + FILLED[3] - INSET))
    wait_until("the preview with a white border", lambda: preview_border(app) == "white", 2 * PERIOD + 1)
    mark = quiet_then(sound)
    holds_for(f"no alarm for {periods} periods",
              lambda: preview_border(app) == "white" and not sound.heard_since(mark), periods * PERIOD)
    log(f"no alarm for {periods} periods")

    bare.paint(CHANGED)
    began = time.monotonic()
    wait_until("the preview with a red border", lambda: preview_border(app) == "red", PERIOD + 0.75)
    log(f"a real change alarms after {time.monotonic() - began:.2f} s")
    wait_until("the alarm on the sound server", lambda: sound.heard_since(mark), PERIOD + 1.5)
    bare.paint(ORANGE)
    wait_until("the preview white again", lambda: preview_border(app) == "white", PERIOD + 1)


def with_compositor(processes, argv, check):
    log(f"compositor: {' '.join(argv)}")
    compositor = processes.start(argv[0], argv)
    # Redirecting the screen exposes every window; let the late ones repaint.
    time.sleep(1.5)
    if compositor.poll() is not None:
        raise Failure(f"{argv[0]} quit with code {compositor.returncode}")
    try:
        check()
    finally:
        harness.stop(compositor)
        time.sleep(1.0)


def frame_extents(window):
    """left, right, top, bottom of the window manager's frame."""
    text = harness.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    return tuple(int(part) for part in text.split("=", 1)[1].split(","))


def find_role(accessible, role):
    return harness.find_where(accessible, lambda candidate: candidate.getRoleName() == role)


def watch_the_title_and_menu_bar(app, sound, periods):
    x, y, width, _ = harness.window_geometry(app.window)
    top = frame_extents(app.window)[2]
    app.accessible.clear_cache()
    menu_bar = wait_until("the menu bar", lambda: find_role(app.accessible, "menu bar"), 5)
    extents = harness.on_screen_extents(menu_bar)
    bottom = extents.y + extents.height - 3
    log(f"title bar and menu bar: {x},{y - top} to {x + width},{bottom}")
    # Ends in the empty right end of the menu bar, where the pointer lights
    # up nothing.
    select_area(app, (x + 6, y - top + 3), (x + width - 6, bottom))
    time.sleep(PERIOD + 0.5)
    mark = quiet_then(sound)
    holds_for(f"no alarm for {periods} periods",
              lambda: red_pixels(app) < 20 and not sound.heard_since(mark), periods * PERIOD)
    log(f"no alarm over the title bar and menu bar for {periods} periods")


def walk(args, processes):
    harness.start_x_desktop(processes)
    sound = harness.SoundRecorder(processes)
    bare = LateWindow(processes, args.late_window, "bare-window", BARE, ORANGE, None)
    LateWindow(processes, args.late_window, "filled-window", FILLED, PURPLE, GREY)

    env = harness.app_environment()
    app = harness.Tarnwick(processes, args.tarnwick, env)
    ax, ay, aw, ah = harness.window_geometry(app.window)
    if ax < FILLED[0] + FILLED[2] and BARE[0] < ax + aw and ay < BARE[1] + BARE[3] and BARE[1] < ay + ah:
        raise Failure(f"the main window {(ax, ay, aw, ah)} overlaps the watched windows")
    try:
        log("no compositing manager")
        watch_the_late_windows(app, sound, bare, 5)
        for argv in (["xcompmgr", "-c", "-f", "-F"],
                     ["picom", "--config", "/dev/null", "--backend", "xrender", "--fading"]):
            with_compositor(processes, argv, lambda: watch_the_late_windows(app, sound, bare, 3))
        log("the app's own title bar and menu bar")
        watch_the_title_and_menu_bar(app, sound, 3)
    except Exception:
        harness.keep_pictures(app)
        raise


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnwick", required=True)
    parser.add_argument("--late-window", required=True)
    return harness.run_test("late-repaint", walk, parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
