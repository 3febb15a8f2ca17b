#!/usr/bin/python3
"""The real app while the desktop's servers go away under it, driven from outside.

Each scenario starts the app on its own X server with its own PulseAudio (a
null sink "alarm_sink" on a private socket), raises the alarm and then:
- restarts the sound server while the alarm plays: the next change must sound
  on the new server;
- ends the app while the alarm plays, by each way a session ends it (the X
  server killed, SIGTERM, Ctrl+Q): it must exit, by no signal, and release
  its display-sleep hold where it lives on to do so.

usage: servers_going_test.py --tarnwick PATH --colour-window PATH --screen-saver PATH SCENARIO...
Run one scenario per process: pyatspi keeps the accessibility bus it found first.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import acceptance_harness as harness
from acceptance_harness import Failure, log, wait_until

CRASH_SIGNALS = {-signal.SIGSEGV: "SIGSEGV", -signal.SIGABRT: "SIGABRT", -signal.SIGBUS: "SIGBUS",
                 -signal.SIGFPE: "SIGFPE", -signal.SIGILL: "SIGILL"}


class PrivateSoundServer:
    """A PulseAudio of the test's own on a socket of its own, which the test
    may kill and start again on the same socket."""

    def __init__(self, processes):
        self.processes = processes
        self.runtime = tempfile.mkdtemp(prefix="pulse-", dir=harness.workdir)
        os.chmod(self.runtime, 0o700)
        self.socket = os.path.join(self.runtime, "native")
        self.process = None
        self.starts = 0
        self.start()

    def start(self):
        self.starts += 1
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, PULSE_RUNTIME_PATH=self.runtime,
                   HOME=self.runtime)
        env.pop("PULSE_SERVER", None)
        # Its name on the session bus belongs to the suite's own sound server.
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.process = self.processes.start(
            f"pulseaudio-{self.starts}",
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "--use-pid-file=no",
             "--load=module-null-sink sink_name=alarm_sink",
             f"--load=module-native-protocol-unix auth-anonymous=1 socket={self.socket}"], env=env)
        os.environ["PULSE_SERVER"] = f"unix:{self.socket}"
        wait_until("the private sound server", lambda: subprocess.run(
            ["pactl", "info"], capture_output=True).returncode == 0, 10)
        harness.run("pactl", "set-default-sink", "alarm_sink")

    def kill(self):
        self.process.kill()
        self.process.wait()
        wait_until("the sound server's socket to go quiet", lambda: subprocess.run(
            ["pactl", "info"], capture_output=True).returncode != 0, 5)


def start_app(args, processes):
    """The app on a fresh X server, watching the green area; returns (app, area, sound, screensaver)."""
    harness.start_x_desktop(processes, check_servers=False)
    screensaver = harness.ScreenSaverStandIn(processes, args.screen_saver)
    sound = harness.SoundRecorder(processes)
    area = harness.WatchedArea(processes, args.colour_window, harness.GREEN)
    env = harness.app_environment()
    app = harness.Tarnwick(processes, args.tarnwick, env)
    harness.select_watched_area(app)
    return app, area, sound, screensaver


def raise_alarm(app, area, sound):
    """Turns the area from green to blue and waits until the alarm is heard."""
    harness.change_raises_the_alarm(app, area, sound)


def quiet_again(app, area):
    area.paint(harness.GREEN)
    harness.wait_for_border(app, harness.GREEN, "white", harness.PERIOD + 0.75)


def wait_for_exit(app, how):
    try:
        code = app.process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure(f"the app still runs 10 s after {how}")
    if code in CRASH_SIGNALS:
        raise Failure(f"the app ended by {CRASH_SIGNALS[code]} after {how}")
    if code < 0:
        raise Failure(f"the app ended by signal {-code} after {how}")
    return code


def alarm_comes_back_with_the_sound_server(args, processes):
    server = PrivateSoundServer(processes)
    app, area, sound, _ = start_app(args, processes)
    raise_alarm(app, area, sound)
    log("the sound server is killed while the alarm plays")
    server.kill()
    quiet_again(app, area)
    # Without a sound server an alarm is silent and says nothing.
    area.paint(harness.BLUE)
    harness.wait_for_border(app, harness.GREEN, "red", 2 * harness.PERIOD + 0.5)
    quiet_again(app, area)

    server.start()
    sound = harness.SoundRecorder(processes)
    raise_alarm(app, area, sound)
    log("the first change after the sound server is back sounds on it")
    output = open(os.path.join(harness.workdir, "tarnwick.out")).read()
    if "Error" in output:
        raise Failure(f"the app printed about the sound server: {output!r}")


def ends_while_barking(args, processes, how):
    PrivateSoundServer(processes)
    app, area, sound, screensaver = start_app(args, processes)
    app.click("No Sleep Mode")
    wait_until("the switch's hold on the screen saver", lambda: screensaver.cookies("Inhibit"), 5)
    raise_alarm(app, area, sound)
    if how == "the X server was killed":
        xvfb = next(process for name, process in processes.started if name == "xvfb")
        xvfb.kill()
        wait_for_exit(app, how)
    else:
        if how == "SIGTERM":
            app.process.send_signal(signal.SIGTERM)
        else:
            harness.run("xdotool", "windowactivate", "--sync", str(app.window), "key", "ctrl+q")
        code = wait_for_exit(app, how)
        if code != 0:
            raise Failure(f"the app exited with code {code} after {how}")
        if screensaver.cookies("UnInhibit") != screensaver.cookies("Inhibit"):
            raise Failure(f"the app left its hold on the screen saver after {how}: {screensaver.calls()}")
    log(f"the app ended without a crash after {how} while the alarm played")


SCENARIOS = {
    "sound-server-restart": alarm_comes_back_with_the_sound_server,
    "x-server-killed": lambda args, processes: ends_while_barking(args, processes, "the X server was killed"),
    "sigterm": lambda args, processes: ends_while_barking(args, processes, "SIGTERM"),
    "ctrl-q": lambda args, processes: ends_while_barking(args, processes, "Ctrl+Q"),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tarnwick", required=True)
    parser.add_argument("--colour-window", required=True)
    parser.add_argument("--screen-saver", required=True)
    parser.add_argument("scenarios", nargs="*", default=list(SCENARIOS))
    args = parser.parse_args()
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("FAIL: DBUS_SESSION_BUS_ADDRESS is not set: run the tests through scripts/test", flush=True)
        return 1

    failed = []
    for name in args.scenarios:
        harness.workdir = tempfile.mkdtemp(prefix=f"tarnwick-{name}-")
        processes = harness.Processes()
        saved = dict(os.environ)
        log(f"--- {name}")
        try:
            SCENARIOS[name](args, processes)
            shutil.rmtree(harness.workdir, ignore_errors=True)
        except Exception as failure:
            if isinstance(failure, Failure):
                print(f"FAIL {name}: {failure}", flush=True)
            else:
                traceback.print_exc()
            print(f"what the test saw and recorded is in {harness.workdir}", flush=True)
            path = os.path.join(harness.workdir, "tarnwick.out")
            if os.path.exists(path):
                print(f"--- tarnwick output:\n{open(path).read()}", flush=True)
            failed.append(name)
        finally:
            processes.stop_all()
            os.environ.clear()
            os.environ.update(saved)
    if failed:
        print(f"failed: {' '.join(failed)}", flush=True)
        return 1
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
