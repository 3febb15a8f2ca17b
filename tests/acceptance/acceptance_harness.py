#!/usr/bin/python3
"""The pieces every acceptance test of the real tarnwick binary stands on.

Servers: its own X server (Xvfb) with a window manager (openbox) and an
accessibility bus, the stand-in screen-saver service (ScreenSaverStandIn) on
the session bus. Pictures: screenshots of the app's windows and of the screen,
and the borders around the preview in them. Sound: a recorder on the sound
server's alarm sink. The driver: the app's controls found by their accessible
names over AT-SPI and clicked with real pointer events (XTest, through
xdotool). The watched area is a small window of one colour (ColourWindow)
that a test repaints at will. Also the steps that several tests take on
their way (selecting the watched area, raising the alarm, quitting), and
run_test(), which gives a test its folder and its report.

Tests change the module's settings (SCREEN, WATCHED) before they start.
"""

import array
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time
import traceback

PERIOD = 1.5                        # seconds between two captures of the app
SCREEN = (1280, 1024)
WATCHED = (960, 740, 240, 200)      # x, y, width, height of the colour window
INSET = 30                          # the drag stays this far inside the colour window
GREEN = (40, 160, 60)
BLUE = (40, 80, 200)
SAMPLE_RATE = 22050
LOUD = 500                          # a sample above this (of 32767) is sound, not silence

START = time.monotonic()
workdir = None                      # where the run keeps its logs, recordings and pictures


class Failure(Exception):
    pass


def log(message):
    print(f"[{time.monotonic() - START:6.2f} s] {message}", flush=True)


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


# ---------------------------------------------------------------- waiting

def wait_until(what, condition, timeout, interval=0.1):
    """Polls condition until it returns something true; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"gave up after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def holds_for(what, condition, duration, interval=0.25):
    """Checks that condition stays true for the whole duration."""
    deadline = time.monotonic() + duration
    while time.monotonic() < deadline:
        if not condition():
            raise Failure(f"{what} stopped holding")
        time.sleep(interval)


# ---------------------------------------------------------------- processes

def descendants(pid):
    """Process ids of every live descendant of pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if fields[0] != "Z":
                children.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def is_running(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class Processes:
    """Every process the test starts; stop_all ends exactly those, newest first,
    and then whatever they started themselves and left behind."""

    def __init__(self):
        self.started = []
        self.adopted = []

    def adopt(self, name, pid):
        """A process started on the test's behalf that is not its child."""
        self.adopted.append((name, pid))

    def start(self, name, argv, **kwargs):
        kwargs.setdefault("stdout", open(os.path.join(workdir, f"{name}.out"), "w"))
        kwargs.setdefault("stderr", subprocess.STDOUT)
        process = subprocess.Popen(argv, **kwargs)
        self.started.append((name, process))
        return process

    def stop_all(self):
        for name, process in reversed(self.started):
            left_behind = descendants(process.pid)
            stop(process)
            end_all(left_behind)
        for _, pid in self.adopted:
            end_all([pid] + descendants(pid))
        self.started, self.adopted = [], []


def end_all(pids):
    """Ends processes that are not the test's children, by pid: TERM, then KILL after 5 s."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        for pid in filter(is_running, pids):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + 5
        while any(map(is_running, pids)) and time.monotonic() < deadline:
            time.sleep(0.05)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
    for stream in (process.stdin, process.stdout, process.stderr):
        if stream:
            stream.close()


def run(*argv, check=True):
    return subprocess.run(argv, capture_output=True, text=True, check=check).stdout


# ---------------------------------------------------------------- servers

def start_x_server(processes):
    """A private Xvfb; returns its display name."""
    read_end, write_end = os.pipe()
    processes.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                    pass_fds=[write_end])
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    return f":{number}"


def start_x_desktop(processes, check_servers=True):
    """A private X desktop for one test: Xvfb, openbox and an accessibility bus,
    beside the session bus and sound server that scripts/test started."""
    if check_servers:
        for name in ("DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER"):
            if not os.environ.get(name):
                raise Failure(f"{name} is not set: run the tests through scripts/test")
    os.environ["DISPLAY"] = start_x_server(processes)
    os.environ.pop("WAYLAND_DISPLAY", None)
    start_window_manager(processes)
    start_accessibility_bus(processes)


def app_environment():
    """The app's environment on that desktop: X11, AT-SPI on, and the C locale,
    since controls are found by their English names."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8")
    env.pop("LANGUAGE", None)
    return env


def start_window_manager(processes):
    processes.start("openbox", ["openbox", "--sm-disable"])
    wait_until("openbox to manage the screen",
               lambda: subprocess.run(["wmctrl", "-m"], capture_output=True).returncode == 0, 10)


def start_accessibility_bus(processes):
    processes.start("at-spi-bus-launcher", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
    reply = wait_until("the accessibility bus", lambda: subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus", "/org/a11y/bus",
         "org.a11y.Bus.GetAddress"], capture_output=True, text=True).stdout.strip(), 10)
    # The launcher forks the bus daemon away from itself; the daemon knows its own pid.
    pid = run("dbus-send", f"--bus={reply}", "--print-reply=literal", "--dest=org.freedesktop.DBus", "/",
              "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.freedesktop.DBus").split()[-1]
    processes.adopt("accessibility bus", int(pid))


class ScreenSaverStandIn:
    """The project's stand-in screen-saver service; it logs one line per call:
    "Inhibit APPLICATION|REASON = COOKIE" and "UnInhibit COOKIE"."""

    def __init__(self, processes, program):
        self.path = os.path.join(workdir, "screensaver.out")
        processes.start("screensaver", [program])
        wait_until("the stand-in screen-saver service", lambda: "ready" in self.calls(), 10)

    def calls(self):
        with open(self.path) as output:
            return [line.strip() for line in output if line.strip()]

    def cookies(self, method):
        """The cookie of every call of method, in order."""
        return [line.rsplit(" ", 1)[-1] for line in self.calls() if line.startswith(method + " ")]


class SoundRecorder:
    """Records the alarm sink's monitor as raw 16-bit mono samples.

    Positions are sample counts since the recording started: mark() before an
    action, then ask what was heard since that mark."""

    def __init__(self, processes):
        self.path = os.path.join(workdir, "alarm_sink.raw")
        processes.start("parec", ["parec", "--device=alarm_sink.monitor", "--raw", "--format=s16le",
                                  f"--rate={SAMPLE_RATE}", "--channels=1", "--latency-msec=50"],
                        stdout=open(self.path, "wb"))
        wait_until("the recorder to deliver samples", lambda: self.mark() > SAMPLE_RATE // 10, 10)

    def mark(self):
        return os.path.getsize(self.path) // 2

    def samples(self, start=0, end=None):
        with open(self.path, "rb") as raw:
            raw.seek(start * 2)
            data = raw.read() if end is None else raw.read((end - start) * 2)
        samples = array.array("h")
        samples.frombytes(data[:len(data) // 2 * 2])
        return samples

    def peak_since(self, mark):
        return max(map(abs, self.samples(mark)), default=0)

    def heard_since(self, mark):
        return self.peak_since(mark) > LOUD

    def silent_for_last(self, seconds):
        end = self.mark()
        start = end - int(seconds * SAMPLE_RATE)
        return start >= 0 and max(map(abs, self.samples(start, end)), default=0) <= LOUD

    def seconds_of_sound_since(self, mark):
        """Seconds of 50 ms blocks that hold sound."""
        samples, block = self.samples(mark), SAMPLE_RATE // 20
        loud = sum(1 for i in range(0, len(samples), block)
                   if max(map(abs, samples[i:i + block])) > LOUD)
        return loud / 20


# ---------------------------------------------------------------- the watched area

class WatchedArea:
    """The colour window the test repaints; paint() returns once it shows the colour."""

    def __init__(self, processes, program, colour):
        x, y, width, height = WATCHED
        self.process = processes.start("colour-window", [program, str(x), str(y), str(width), str(height),
                                                        hex_colour(colour)],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.expect(colour)
        wait_until("the colour window at its place",
                   lambda: screen_pixel(x + width // 2, y + height // 2) == colour, 10)

    def expect(self, colour):
        if not select.select([self.process.stdout], [], [], 5)[0]:
            raise Failure(f"the colour window did not show {hex_colour(colour)} within 5 s")
        line = self.process.stdout.readline().strip()
        if line != hex_colour(colour):
            raise Failure(f"the colour window reported {line!r} instead of {hex_colour(colour)}")

    def paint(self, colour):
        self.process.stdin.write(hex_colour(colour) + "\n")
        self.process.stdin.flush()
        self.expect(colour)


# ---------------------------------------------------------------- screenshots

class Picture:
    def __init__(self, path):
        with open(path, "rb") as ppm:
            magic, width, height, depth = ppm.readline().split() + ppm.readline().split() + ppm.readline().split()
            self.pixels = ppm.read()
        if magic != b"P6" or depth != b"255":
            raise Failure(f"{path} is not an 8-bit PPM picture")
        self.width, self.height = int(width), int(height)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def box_of(self, colour):
        """Bounding box (left, top, right, bottom) of the pixels of exactly colour, or None."""
        pattern, stride = bytes(colour), self.width * 3
        left = right = top = bottom = None
        for y in range(self.height):
            row = self.pixels[y * stride:(y + 1) * stride]
            first, last = first_pixel(row, pattern), last_pixel(row, pattern)
            if first is None:
                continue
            left = first if left is None else min(left, first)
            right = last if right is None else max(right, last)
            top = y if top is None else top
            bottom = y
        return None if left is None else (left, top, right, bottom)


def first_pixel(row, pattern):
    """x of the first pixel of a row of RGB bytes that is pattern, or None."""
    at = row.find(pattern)
    while at >= 0 and at % 3:
        at = row.find(pattern, at + 1)
    return at // 3 if at >= 0 else None


def last_pixel(row, pattern):
    at = row.rfind(pattern)
    while at >= 0 and at % 3:
        at = row.rfind(pattern, 0, at + 2)
    return at // 3 if at >= 0 else None


def screenshot(window, crop=None):
    """A picture of a window (an X window id, or "root"), or of the crop
    "WIDTHxHEIGHT+X+Y" of it; each window's latest picture stays in the work dir."""
    path = os.path.join(workdir, f"window-{window}.ppm")
    run("import", "-silent", "-window", str(window), *(["-crop", crop] if crop else []),
        "-depth", "8", f"ppm:{path}")
    return Picture(path)


def screen_pixel(x, y):
    return screenshot("root", f"1x1+{x}+{y}").pixel(0, 0)


def is_red(rgb):
    r, g, b = rgb
    return r > g + 60 and r > b + 60 and abs(g - b) < 50


def is_white_over(rgb, background):
    """A pixel of a white line drawn over background: grey, and clearly lighter
    than the background (where that is already light, almost white)."""
    return max(rgb) - min(rgb) <= 16 and (min(rgb) >= min(background) + 60 or min(rgb) >= 245)


def border_around(picture, box, reach=6):
    """The colour of the line around box: "red", "white" or "none".

    Looks outwards from the middle half of each side of the box for the line;
    the line is antialiased, so a blend with the background counts. The
    pixel just beyond the reach stands for the background."""
    left, top, right, bottom = box
    rays = []
    for x in range((3 * left + right) // 4, (left + 3 * right) // 4):
        rays.append([(x, top - d) for d in range(1, reach + 2)])
        rays.append([(x, bottom + d) for d in range(1, reach + 2)])
    for y in range((3 * top + bottom) // 4, (top + 3 * bottom) // 4):
        rays.append([(left - d, y) for d in range(1, reach + 2)])
        rays.append([(right + d, y) for d in range(1, reach + 2)])
    rays = [[picture.pixel(x, y) for x, y in ray] for ray in rays
            if all(0 <= x < picture.width and 0 <= y < picture.height for x, y in ray)]
    red = sum(1 for ray in rays if any(map(is_red, ray[:-1])))
    white = sum(1 for ray in rays if any(is_white_over(pixel, ray[-1]) for pixel in ray[:-1]))
    if rays and red >= 0.8 * len(rays):
        return "red"
    if rays and red == 0 and white >= 0.8 * len(rays):
        return "white"
    return "none"


# ---------------------------------------------------------------- the app from outside

class Tarnwick:
    """The running app, seen from outside: its windows, its accessible controls, its pictures."""

    def __init__(self, processes, program, env):
        self.process = processes.start("tarnwick", [program], env=env)
        self.window = wait_until("the main window titled \"Tarnwick\"", lambda: self.window_titled("Tarnwick"), 15)
        self.accessible = wait_until("the app on the accessibility bus", self.find_accessible_app, 15)
        log(f"main window {self.window} at {window_geometry(self.window)}")

    # windows

    def windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                               capture_output=True, text=True).stdout
        return [int(line) for line in found.split()]

    def window_titled(self, title):
        for window in self.windows():
            if run("xdotool", "getwindowname", str(window), check=False).strip() == title:
                return window
        return None

    def covering_window(self):
        """A window of the app that covers the whole screen (the selection overlay)."""
        for window in self.windows():
            if window_geometry(window)[2:] == SCREEN:
                return window
        return None

    def picture(self):
        return screenshot(self.window)

    # controls

    def find_accessible_app(self):
        desktop = atspi().Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.get_process_id() == self.process.pid:
                return app
        return None

    def control(self, *names):
        """The first accessible object named one of names."""
        return wait_until(f"a control named {' or '.join(names)}", lambda: self.find(names), 5)

    def find(self, names):
        self.accessible.clear_cache()
        return find(self.accessible, names)

    def click(self, *names):
        accessible = self.control(*names)
        x, y = centre_of(accessible)
        log(f"click {accessible.name!r} ({accessible.getRoleName()}) at {x},{y}")
        run("xdotool", "mousemove", str(x), str(y), "sleep", "0.05", "click", "1")

    def has_control(self, name):
        return self.find([name]) is not None


def find_where(accessible, matches):
    """The first accessible of the tree from accessible down that matches accepts, or None."""
    if accessible is None:
        return None
    if matches(accessible):
        return accessible
    for child in accessible:
        found = find_where(child, matches)
        if found is not None:
            return found
    return None


def find(accessible, names):
    return find_where(accessible, lambda candidate: candidate.name in names)


def atspi():
    """pyatspi, imported only once the accessibility bus runs: it looks for the bus on import."""
    import pyatspi
    return pyatspi


def centre_of(accessible):
    extents = wait_until(f"{accessible.name!r} to be on screen", lambda: on_screen_extents(accessible), 5)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def on_screen_extents(accessible):
    accessible.clear_cache()
    if not accessible.getState().contains(atspi().STATE_SHOWING):
        return None
    extents = accessible.queryComponent().getExtents(atspi().DESKTOP_COORDS)
    return extents if extents.width > 0 and extents.height > 0 else None


def window_geometry(window):
    """x, y, width, height of an X window's client area on the screen."""
    values = dict(line.split("=", 1) for line in run("xdotool", "getwindowgeometry", "--shell",
                                                     str(window)).split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def drag(start, end, steps=12):
    """Presses the left button at start, moves to end in steps and releases it."""
    command = ["xdotool", "mousemove", str(start[0]), str(start[1]), "sleep", "0.1", "mousedown", "1"]
    for step in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * step // steps
        y = start[1] + (end[1] - start[1]) * step // steps
        command += ["sleep", "0.02", "mousemove", str(x), str(y)]
    command += ["sleep", "0.1", "mouseup", "1"]
    run(*command)


# ---------------------------------------------------------------- what the preview shows

def preview(app, colour):
    """The border colour around the preview that shows colour, or "absent"."""
    picture = app.picture()
    box = picture.box_of(colour)
    if box is None or box[2] - box[0] < 8 or box[3] - box[1] < 8:
        return "absent"
    return border_around(picture, box)


def wait_for_border(app, colour, border, timeout):
    """Waits until the preview shows colour with the given border; returns the seconds it took."""
    began = time.monotonic()
    wait_until(f"the preview of {hex_colour(colour)} with a {border} border",
               lambda: preview(app, colour) == border, timeout)
    return time.monotonic() - began


# ---------------------------------------------------------------- steps several tests take

def select_watched_area(app):
    app.click("Select watch bounds")
    wait_until("the selection overlay over the whole screen", app.covering_window, 5)
    x, y, width, height = WATCHED
    centre = (x + width // 2, y + height // 2)
    wait_until("the overlay to cover the watched area", lambda: screen_pixel(*centre) != GREEN, 5)
    drag((x + INSET, y + INSET), (x + width - INSET, y + height - INSET))
    wait_until("the watched area to be uncovered after the selection", lambda: screen_pixel(*centre) == GREEN, 3)
    took = wait_for_border(app, GREEN, "white", 3)
    log(f"the reference capture shows with a white border {took:.2f} s after the selection")


def change_raises_the_alarm(app, area, sound):
    mark = sound.mark()
    area.paint(BLUE)
    took = wait_for_border(app, GREEN, "red", 2 * PERIOD + 0.5)
    log(f"a change shows the reference with a red border after {took:.2f} s")
    if app.picture().box_of(BLUE) is not None:
        raise Failure("the preview shows the new capture, not the reference, after a change")
    wait_until("the alarm on the sound server", lambda: sound.heard_since(mark), 2 * PERIOD + 1.5)
    log(f"the alarm sounds (peak {sound.peak_since(mark)})")
    return mark


def closing_quits(app):
    children = descendants(app.process.pid)
    run("wmctrl", "-i", "-c", str(app.window))
    try:
        code = app.process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("the app still runs 10 s after its main window was closed")
    if code != 0:
        raise Failure(f"the app quit with exit code {code}")
    left = [pid for pid in children if is_running(pid)]
    if left:
        raise Failure(f"the app left processes running: {left}")
    log("closing the main window quits the app with exit code 0")


def check_apart(window):
    x, y, width, height = window_geometry(window)
    wx, wy, ww, wh = WATCHED
    if x < wx + ww and wx < x + width and y < wy + wh and wy < y + height:
        raise Failure(f"the main window {(x, y, width, height)} overlaps the watched area {WATCHED}")


def keep_pictures(app):
    for window, name in ((app.window, "main-window"), ("root", "screen")):
        path = os.path.join(workdir, f"failure-{name}.png")
        if subprocess.run(["import", "-silent", "-window", str(window), path]).returncode == 0:
            print(f"saw: {path}", flush=True)


def run_test(name, walk, args, outputs=("tarnwick",)):
    """Runs walk(args, processes) in a fresh folder of its own, stops every
    process it started, and returns the exit code. A failed test keeps the
    folder and prints the output of the programs named in outputs."""
    global workdir
    workdir = tempfile.mkdtemp(prefix=f"tarnwick-{name}-")
    processes = Processes()
    passed = False
    try:
        walk(args, processes)
        passed = True
    except Failure as failure:
        print(f"FAIL: {failure}", flush=True)
    except Exception:
        traceback.print_exc()
    finally:
        processes.stop_all()
    if passed:
        shutil.rmtree(workdir)
        log("passed")
        return 0
    print(f"what the test saw and recorded is in {workdir}", flush=True)
    for output in outputs:
        path = os.path.join(workdir, f"{output}.out")
        if os.path.exists(path):
            print(f"--- {output} output:\n{open(path).read()}", flush=True)
    return 1
