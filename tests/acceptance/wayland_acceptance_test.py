#!/usr/bin/python3
"""Drives the real tarnwick binary on a Wayland desktop from outside, as a user would.

Starts a headless sway desktop of its own, as scripts/test does
(scripts/lib/wayland-desktop.sh): sway, PipeWire and the ScreenCast portal
through xdg-desktop-portal-wlr, whose monitor "dialog" answers with the
output named in the desktop's file "choice" (empty: the user refuses). A
desktop of its own, because the road adds an output and moves windows.
The test places windows with swaymsg, moves and clicks with a virtual pointer
(VirtualPointer), presses controls through AT-SPI, reads the screen with grim
and watches idleness with swayidle. The watched area is a Wayland client of
one colour (ColourWindow) that the test repaints at will.

Road: the watched area on the first output is selected, previewed in exactly
its colour, changed (red border, bark on the null sink) and restored (white);
the same on a second output right of the first, which the app asks the
desktop for when a selection lies there; No Sleep Mode on keeps swayidle from
firing for three of its periods, off lets it fire; and a fresh start whose
cast the user refuses shows the failure text, and the next selection asks
again; and when the desktop's side of the cast goes away, captures fail with
one line on standard error.

It needs PULSE_SERVER (with the null sink "alarm_sink"), as scripts/test
provides it.

usage: wayland_acceptance_test.py --tarnwick PATH --colour-window PATH
                                  --virtual-pointer PATH --screencopy-shim PATH
                                  --alarm-clip PATH
"""
import argparse
import json
import os
import select
import subprocess
import sys
import tempfile
import time

import acceptance_harness as harness
from acceptance_harness import Failure, log, wait_until, holds_for, hex_colour

PERIOD = harness.PERIOD
GREEN = harness.GREEN
BLUE = harness.BLUE
FIRST_OUTPUT = (0, 0, 1920, 1080)
SECOND_OUTPUT = (1920, 0, 1400, 900)
WATCHED_SIZE = (240, 200)
INSET = 30
IDLE_PERIOD = 2                     # seconds of swayidle's timeout

session = None                      # the desktop's folder: its env, its "choice"
SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib")


# ---------------------------------------------------------------- the desktop

def start_desktop(processes, shim):
    """The headless desktop, started by the project's own recipe; returns its folder."""
    servers = tempfile.mkdtemp(prefix="servers-", dir=harness.workdir)
    script = (f'source "{SCRIPTS}/test-servers.sh"; source "{SCRIPTS}/wayland-desktop.sh"; '
              f'TARNWICK_SERVER_DIR="{servers}"; status=0; '
              f'tarnwick_start_wayland_desktop "{shim}" || status=1; '
              'echo "${TARNWICK_SERVER_PIDS[@]}"; exit $status')
    started = subprocess.run(["bash", "-c", script], capture_output=True, text=True)
    for pid in started.stdout.split():
        processes.adopt("wayland desktop", int(pid))
    if started.returncode != 0:
        raise Failure(f"the Wayland desktop did not start: {started.stderr.strip()}")
    return os.path.join(servers, "wayland")


def desktop_environment():
    env = dict(os.environ)
    with open(os.path.join(session, "env")) as lines:
        for line in lines:
            line = line.strip()
            if line.startswith("export "):
                name, value = line[len("export "):].split("=", 1)
                env[name] = value.strip("'")
            elif line.startswith("unset "):
                env.pop(line.split()[1], None)
    return env


def sway(*command):
    return harness.run("swaymsg", *command)


def choose_output(name):
    """What the desktop's monitor dialog answers next: an output, or "" to refuse."""
    with open(os.path.join(session, "choice"), "w") as choice:
        choice.write(name + "\n" if name else "")


def tree_nodes():
    def walk(node):
        yield node
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            yield from walk(child)
    return list(walk(json.loads(sway("-t", "get_tree", "-r"))))


def windows_of(pid):
    return [node for node in tree_nodes() if node.get("pid") == pid and node.get("type") in ("con", "floating_con")]


def rect_of(node):
    rect = node["rect"]
    return rect["x"], rect["y"], rect["width"], rect["height"]


def desktop_size():
    outputs = [o for o in json.loads(sway("-t", "get_outputs", "-r")) if o.get("active")]
    return (max(o["rect"]["x"] + o["rect"]["width"] for o in outputs),
            max(o["rect"]["y"] + o["rect"]["height"] for o in outputs))


def place(pid, frame, output):
    """Floats the window of pid and puts it at frame (x, y, width, height) on output."""
    x, y, width, height = frame
    command = (f"[pid={pid}] floating enable, move container to output {output}, "
               f"resize set {width} {height}, move absolute position {x} {y}")
    sway(command)
    # A window that has not yet answered its tiled size may take that size
    # after the resize: say it again once the client has settled.
    time.sleep(0.3)
    sway(command)
    wait_until(f"the window of {pid} at {frame}",
               lambda: any(rect_of(node) == frame for node in windows_of(pid)), 5)
    holds_for(f"the window of {pid} at {frame}",
              lambda: any(rect_of(node) == frame for node in windows_of(pid)), 0.5)


def grab(area):
    """A picture of an area (x, y, width, height) of the desktop, read with grim."""
    x, y, width, height = area
    path = os.path.join(harness.workdir, "grim.ppm")
    harness.run("grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", path)
    return harness.Picture(path)


def screen_pixel(x, y):
    return grab((x, y, 1, 1)).pixel(0, 0)


class Pointer:
    """The virtual pointer; each command returns once the compositor has it."""

    def __init__(self, processes, program, env):
        self.process = processes.start("virtual-pointer", [program], env=env,
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        if not select.select([self.process.stdout], [], [], 5)[0] or self.process.stdout.readline().strip() != "ok":
            raise Failure(f"the virtual pointer did not carry out {command!r}")

    def move(self, x, y):
        width, height = desktop_size()
        self.send(f"move {x} {y} {width} {height}")

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.1)
        self.send("press")
        self.send("release")
        self.park()

    def drag(self, start, end, steps=12):
        # Events before the overlay has drawn are lost: move about first.
        for dx in (0, 3, 0):
            self.move(start[0] + dx, start[1])
            time.sleep(0.1)
        self.send("press")
        for step in range(1, steps + 1):
            time.sleep(0.02)
            self.move(start[0] + (end[0] - start[0]) * step // steps,
                      start[1] + (end[1] - start[1]) * step // steps)
        time.sleep(0.1)
        # Off every watched area in the same pointer frame as the release:
        # this headless compositor has no cursor plane and draws the pointer
        # into every frame it casts, whatever cursor mode the app asks for (a
        # compositor with a hardware cursor leaves it out), so a pointer left
        # where the button went up would be in the reference capture.
        width, height = desktop_size()
        self.send(f"release-to {width - 1} {height - 1} {width} {height}")

    def park(self):
        width, height = desktop_size()
        self.move(width - 1, height - 1)


# ---------------------------------------------------------------- the app from outside

class Tarnwick:
    def __init__(self, processes, program, env):
        self.process = processes.start("tarnwick", [program], env=env)
        self.accessible = wait_until("the app on the accessibility bus", self.find_accessible_app, 15)
        wait_until("the main window titled \"Tarnwick\"", self.main_window, 15)

    def main_window(self):
        for node in windows_of(self.process.pid):
            if node.get("name") == "Tarnwick" and node.get("visible"):
                return node
        return None

    def frame(self):
        return rect_of(self.main_window())

    def picture(self):
        return grab(self.frame())

    def overlay(self):
        for node in windows_of(self.process.pid):
            if node.get("fullscreen_mode") and node.get("visible"):
                return node
        return None

    def find_accessible_app(self):
        desktop = harness.atspi().Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def press(self, *names):
        """Presses a control through AT-SPI: a Wayland client cannot learn where its window is."""
        self.accessible.clear_cache()
        control = wait_until(f"a control named {' or '.join(names)}",
                             lambda: harness.find(self.accessible, names), 5)
        log(f"press {control.name!r} ({control.getRoleName()})")
        control.queryAction().doAction(0)

    def stderr(self):
        with open(os.path.join(harness.workdir, "tarnwick.out")) as output:
            return output.read()


def preview(app, colour):
    picture = app.picture()
    box = picture.box_of(colour)
    if box is None or box[2] - box[0] < 8 or box[3] - box[1] < 8:
        return "absent"
    return harness.border_around(picture, box)


def wait_for_border(app, colour, border, timeout):
    began = time.monotonic()
    wait_until(f"the preview of {hex_colour(colour)} with a {border} border",
               lambda: preview(app, colour) == border, timeout)
    return time.monotonic() - began


class WatchedArea(harness.WatchedArea):
    """The colour window, as a Wayland client placed by the compositor."""

    def __init__(self, processes, program, colour, env):
        self.process = processes.start("colour-window", [program, "0", "0", *map(str, WATCHED_SIZE),
                                                        hex_colour(colour)],
                                       env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.expect(colour)
        self.frame = None

    def place(self, frame, output):
        place(self.process.pid, frame, output)
        self.frame = frame
        x, y, width, height = frame
        wait_until("the colour window at its place",
                   lambda: screen_pixel(x + width // 2, y + height // 2) == GREEN, 10)


# ---------------------------------------------------------------- the road

def select_area(app, pointer, area):
    app.press("Select watch bounds")
    wait_until("the selection overlay", app.overlay, 5)
    x, y, width, height = area.frame
    centre = (x + width // 2, y + height // 2)
    wait_until("the overlay to cover the watched area", lambda: screen_pixel(*centre) != GREEN, 5)
    pointer.drag((x + INSET, y + INSET), (x + width - INSET, y + height - INSET))
    wait_until("the overlay to go after the selection", lambda: app.overlay() is None, 3)


def watch_change_and_restore(app, pointer, area, sound, clip, first_capture_timeout):
    select_area(app, pointer, area)
    took = wait_for_border(app, GREEN, "white", first_capture_timeout)
    log(f"the preview shows exactly the watched colour with a white border {took:.2f} s after the selection")

    mark = sound.mark()
    area.paint(BLUE)
    took = wait_for_border(app, GREEN, "red", 2 * PERIOD + 0.5)
    log(f"a change shows the reference with a red border after {took:.2f} s")
    wait_until("the alarm on the sound server", lambda: sound.heard_since(mark), 2 * PERIOD + 1.5)
    log(f"the alarm sounds (peak {sound.peak_since(mark)})")

    area.paint(GREEN)
    took = wait_for_border(app, GREEN, "white", PERIOD + 0.75)
    log(f"restoring the area turns the border white after {took:.2f} s")
    wait_until("the alarm to end", lambda: sound.silent_for_last(1.0), 2 * clip + 2.0)


def add_second_output():
    if not any(o["name"] == "HEADLESS-2" for o in json.loads(sway("-t", "get_outputs", "-r"))):
        sway("create_output")
    x, y, width, height = SECOND_OUTPUT
    sway(f"output HEADLESS-2 pos {x} {y} res {width}x{height}")
    wait_until("the second output", lambda: desktop_size() == (x + width, max(FIRST_OUTPUT[3], height)), 5)


def idle_fired(path):
    return os.path.exists(path)


def no_sleep_mode_keeps_the_desktop_awake(app, processes, env):
    fired = os.path.join(harness.workdir, "idle-fired")
    processes.start("swayidle", ["swayidle", "-w", "timeout", str(IDLE_PERIOD), f"touch {fired}"], env=env)
    app.press("No Sleep Mode")
    time.sleep(0.5)
    holds_for("the desktop awake with No Sleep Mode on", lambda: not idle_fired(fired), 3 * IDLE_PERIOD + 1)
    log(f"No Sleep Mode on: swayidle did not fire in {3 * IDLE_PERIOD + 1} s")
    app.press("No Sleep Mode")
    wait_until("swayidle to fire with No Sleep Mode off", lambda: idle_fired(fired), 2 * IDLE_PERIOD + 2)
    log("No Sleep Mode off: swayidle fired")


def ending_the_cast_fails_the_capture(app):
    """The desktop's side of the cast goes away (its portal backend dies, as
    when the desktop revokes the sharing): captures fail with one line on
    standard error, and the preview no longer shows a capture."""
    before = len(app.stderr().splitlines())
    backend = [pid for pid in map(int, open(os.path.join(session, "pids")).read().split())
               if "xdg-desktop-portal-wlr" in open(f"/proc/{pid}/cmdline").read()]
    harness.end_all(backend)
    wait_until("a line on standard error", lambda: len(app.stderr().splitlines()) > before, 5)
    wait_until("the preview without a capture", lambda: app.picture().box_of(GREEN) is None, 2 * PERIOD + 1)
    lines = [line for line in app.stderr().splitlines()[before:] if line.startswith("Tarnwick: ")]
    log(f"the cast ended: {lines}")
    if len(lines) != 1:
        raise Failure(f"expected one line on standard error, not {lines}")


def refused_cast_shows_the_failure(args, processes, env, pointer, area):
    """A fresh start (no permission kept) whose cast the user refuses."""
    config = tempfile.mkdtemp(prefix="config-", dir=harness.workdir)
    app = Tarnwick(processes, args.tarnwick, dict(env, XDG_CONFIG_HOME=config))
    place(app.process.pid, (1300, 100, 520, 420), "HEADLESS-1")
    before = app.picture()
    choose_output("")
    select_area(app, pointer, area)
    wait_until("the refusal on standard error", lambda: "refused" in app.stderr(), 5)
    log("stderr: " + [line for line in app.stderr().splitlines() if "refused" in line][0])
    time.sleep(PERIOD + 0.5)
    after = app.picture()
    if after.box_of(GREEN) is not None:
        raise Failure("the preview shows a capture although the cast was refused")
    if after.pixels == before.pixels:
        raise Failure("the preview still shows its first text after a refused cast")
    log("a refused cast shows the failure text instead of a capture")
    choose_output("HEADLESS-1")
    select_area(app, pointer, area)
    took = wait_for_border(app, GREEN, "white", 10)
    log(f"the next selection asks again and shows the watched colour after {took:.2f} s")
    ending_the_cast_fails_the_capture(app)
    harness.stop(app.process)


def walk_the_road(args, processes):
    global session
    session = start_desktop(processes, args.screencopy_shim)
    env = desktop_environment()
    # The controls are found by their English names; a config folder of its
    # own, so that no permission is kept from an earlier run.
    env.update(QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8",
               XDG_CONFIG_HOME=tempfile.mkdtemp(prefix="config-", dir=harness.workdir))
    env.pop("LANGUAGE", None)
    os.environ.update({k: v for k, v in env.items() if k in (
        "DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_RUNTIME_DIR")})
    os.environ.pop("DISPLAY", None)
    choose_output("HEADLESS-1")
    harness.start_accessibility_bus(processes)
    sound = harness.SoundRecorder(processes)
    pointer = Pointer(processes, args.virtual_pointer, env)
    clip = float(harness.run("soxi", "-D", args.alarm_clip))

    area = WatchedArea(processes, args.colour_window, GREEN, env)
    area.place((900, 600, *WATCHED_SIZE), "HEADLESS-1")
    app = Tarnwick(processes, args.tarnwick, env)
    place(app.process.pid, (100, 100, 520, 420), "HEADLESS-1")
    try:
        log("first output")
        watch_change_and_restore(app, pointer, area, sound, clip, 10)

        log("second output, right of the first")
        add_second_output()
        choose_output("HEADLESS-2")
        area.place((SECOND_OUTPUT[0] + 700, 500, *WATCHED_SIZE), "HEADLESS-2")
        place(app.process.pid, (SECOND_OUTPUT[0] + 60, 60, 520, 420), "HEADLESS-2")
        # Focus stays on the first output's window until the user clicks this one:
        # the overlay covers the screen of the focused window.
        pointer.click(SECOND_OUTPUT[0] + 60 + 10, 60 + 400)
        watch_change_and_restore(app, pointer, area, sound, clip, 15)
        lines = [line for line in app.stderr().splitlines() if line.startswith("Tarnwick: ")]
        log(f"stderr on the way: {lines}")

        no_sleep_mode_keeps_the_desktop_awake(app, processes, env)
    except Exception:
        keep_pictures(app)
        raise
    harness.stop(app.process)

    area.place((900, 600, *WATCHED_SIZE), "HEADLESS-1")
    refused_cast_shows_the_failure(args, processes, env, pointer, area)


def keep_pictures(app):
    try:
        for name, area in (("main-window", app.frame()), ("screen", (0, 0, *desktop_size()))):
            path = os.path.join(harness.workdir, f"failure-{name}.png")
            x, y, width, height = area
            harness.run("grim", "-g", f"{x},{y} {width}x{height}", path, check=False)
            print(f"saw: {path}", flush=True)
    except Exception as error:
        print(f"no pictures: {error}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnwick", required=True)
    parser.add_argument("--colour-window", required=True)
    parser.add_argument("--virtual-pointer", required=True)
    parser.add_argument("--screencopy-shim", required=True)
    parser.add_argument("--alarm-clip", required=True)
    args = parser.parse_args()

    if not os.environ.get("PULSE_SERVER"):
        print("FAIL: PULSE_SERVER is not set: run the tests through scripts/test")
        return 1
    return harness.run_test("wayland-acceptance", walk_the_road, args)


if __name__ == "__main__":
    sys.exit(main())
