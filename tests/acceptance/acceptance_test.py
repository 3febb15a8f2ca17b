#!/usr/bin/python3
"""Drives the real tarnwick binary from outside, as a user would, along the
road a user takes: select an area, see a change raise the alarm, restore the
area, pause and resume alerts, hold the screen awake, open the help, quit.

It stands on acceptance_harness.py: its own X server (Xvfb) with a window
manager (openbox) and an accessibility bus, the stand-in screen-saver service
(ScreenSaverStandIn) on the session bus and a recorder on the sound server's
alarm sink. It finds the app's controls by their accessible names and clicks
them with real pointer events (XTest, through xdotool); it reads the main
window only from screenshots. The watched area is a small window of one
colour (ColourWindow) that the test repaints at will.

It needs DBUS_SESSION_BUS_ADDRESS and PULSE_SERVER (with the null sink
"alarm_sink"), as scripts/test provides them.

usage: acceptance_test.py --tarnwick PATH --colour-window PATH --screen-saver PATH
                          --alarm-clip PATH
"""
import argparse
import sys

import acceptance_harness as harness
from acceptance_harness import (
    BLUE,
    Failure,
    GREEN,
    PERIOD,
    ScreenSaverStandIn,
    SoundRecorder,
    Tarnwick,
    WatchedArea,
    change_raises_the_alarm,
    check_apart,
    closing_quits,
    holds_for,
    keep_pictures,
    log,
    preview,
    run,
    select_watched_area,
    wait_for_border,
    wait_until,
    window_geometry,
)


# ---------------------------------------------------------------- the road

def restoring_quiets_the_alarm(app, area, sound, alarm_mark, clip):
    area.paint(GREEN)
    took = wait_for_border(app, GREEN, "white", PERIOD + 0.75)
    log(f"restoring the area turns the border white on the next capture, after {took:.2f} s")
    # The last alarm began before the white capture; it plays the clip twice.
    wait_until("the alarm to end", lambda: sound.silent_for_last(1.0), 2 * clip + 2.0)
    heard = sound.seconds_of_sound_since(alarm_mark)
    log(f"the alarm ended after {heard:.2f} s of sound (the clip is {clip:.2f} s)")
    if heard < clip:
        raise Failure(f"the alarm sounded {heard:.2f} s, less than the clip and its repeat")
    mark = sound.mark()
    holds_for("silence and a white border",
              lambda: not sound.heard_since(mark) and preview(app, GREEN) == "white", 2 * PERIOD + 0.5)


def bell_pauses_and_resumes(app, area, sound):
    app.click("Alerts on")
    wait_until("the bell to read \"Alerts off\"", lambda: app.has_control("Alerts off"), 3)
    mark = sound.mark()
    area.paint(BLUE)
    holds_for("no alarm while alerts are off",
              lambda: preview(app, GREEN) == "white" and not sound.heard_since(mark), 2 * PERIOD + 0.5)
    log("with alerts off a change neither turns the border red nor sounds")
    mark = sound.mark()
    app.click("Alerts off")
    took = wait_for_border(app, GREEN, "red", PERIOD * 0.8)
    log(f"turning alerts on captures at once: red border after {took:.2f} s")
    wait_until("the alarm after alerts are on again", lambda: sound.heard_since(mark), 3)
    area.paint(GREEN)
    wait_for_border(app, GREEN, "white", 2 * PERIOD + 0.5)


def no_sleep_mode_holds_the_screen_awake(app, screensaver):
    if screensaver.calls() != ["ready"]:
        raise Failure(f"the app called the screen saver before the switch was used: {screensaver.calls()}")
    app.click("No Sleep Mode")
    inhibit = wait_until("an Inhibit call", lambda: screensaver.cookies("Inhibit"), 3)
    app.click("No Sleep Mode")
    release = wait_until("an UnInhibit call", lambda: screensaver.cookies("UnInhibit"), 3)
    log(f"No Sleep Mode: {screensaver.calls()[1:]}")
    if inhibit != release or len(screensaver.calls()) != 3:
        raise Failure(f"expected one Inhibit and one UnInhibit of its cookie: {screensaver.calls()[1:]}")


def help_menu_opens_help(app):
    app.click("Help")
    app.click("Tarnwick Help")
    help_window = wait_until("a window titled \"Tarnwick Help\"", lambda: app.window_titled("Tarnwick Help"), 5)
    log(f"help window {help_window} at {window_geometry(help_window)}")


def walk_the_road(args, processes):
    harness.start_x_desktop(processes)
    screensaver = ScreenSaverStandIn(processes, args.screen_saver)
    sound = SoundRecorder(processes)
    area = WatchedArea(processes, args.colour_window, GREEN)

    env = harness.app_environment()
    app = Tarnwick(processes, args.tarnwick, env)
    check_apart(app.window)
    try:
        select_watched_area(app)
        alarm = change_raises_the_alarm(app, area, sound)
        restoring_quiets_the_alarm(app, area, sound, alarm, float(run("soxi", "-D", args.alarm_clip)))
        bell_pauses_and_resumes(app, area, sound)
        no_sleep_mode_holds_the_screen_awake(app, screensaver)
        help_menu_opens_help(app)
    except Exception:
        keep_pictures(app)
        raise
    closing_quits(app)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnwick", required=True)
    parser.add_argument("--colour-window", required=True)
    parser.add_argument("--screen-saver", required=True)
    parser.add_argument("--alarm-clip", required=True)
    return harness.run_test("acceptance", walk_the_road, parser.parse_args(), outputs=("tarnwick", "screensaver"))


if __name__ == "__main__":
    sys.exit(main())
