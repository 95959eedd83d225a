#!/usr/bin/python3
"""Starts and stops one emulator for a test run.

  emulator_fixture.py start --state DIR   fresh state folder, free port, waits until it answers
  emulator_fixture.py stop --state DIR    stops the emulator that `start` launched there

Once started, DIR/emulator.info holds url=, port=, ca=, state= and pid= lines, and DIR/other-ca.pem
is a CA that did not sign the emulator's certificate (for tests that must be refused).
"""

import argparse
import os
import shutil
import signal
import ssl
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from emulator import tls  # noqa: E402

PID_FILE = "fixture.pid"
LIFETIME = 3600  # a run that dies before its clean-up does not leave the emulator for ever


def read_info(path):
    with open(path) as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)


def _alive(pid):
    """True while pid runs; a zombie waiting for its reaper counts as gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def _ours(pid, state_dir):
    """True when pid is an emulator serving this state folder (not a recycled pid)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            args = f.read().split(b"\0")
    except OSError:
        return False
    return any(a.endswith(b"cofferix-emulator") for a in args) and state_dir.encode() in args


def stop(state_dir):
    pid_path = os.path.join(state_dir, PID_FILE)
    try:
        with open(pid_path) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return 0
    if _ours(pid, state_dir):
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        while _alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if _alive(pid) and _ours(pid, state_dir):
            os.kill(pid, signal.SIGKILL)
    os.remove(pid_path)
    return 0


def _wait_ready(info_path, process, deadline):
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise SystemExit(f"emulator exited with {process.returncode} before listening")
        if os.path.exists(info_path):
            info = read_info(info_path)
            ctx = ssl.create_default_context(cafile=info["ca"])
            try:
                with urllib.request.urlopen(info["url"] + "_emulator/health", context=ctx,
                                            timeout=5) as reply:
                    if reply.status == 200:
                        return info
            except OSError:
                pass
        time.sleep(0.05)
    raise SystemExit("emulator did not answer in time")


def start(state_dir):
    stop(state_dir)
    shutil.rmtree(state_dir, ignore_errors=True)
    os.makedirs(state_dir, mode=0o700)
    out = open(os.path.join(state_dir, "emulator.out"), "wb")
    process = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "cofferix-emulator"), "--state", state_dir,
         "--max-lifetime", str(LIFETIME)],
        stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
    with open(os.path.join(state_dir, PID_FILE), "w") as f:
        f.write(str(process.pid))
    tls.write_ca(state_dir, "other-ca.pem", "Unrelated test CA")
    info = _wait_ready(os.path.join(state_dir, "emulator.info"), process,
                       time.monotonic() + 60)
    print(f"emulator {info['url']} pid {info['pid']} state {state_dir}")
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("action", choices=("start", "stop"))
    parser.add_argument("--state", required=True)
    args = parser.parse_args()
    state_dir = os.path.abspath(args.state)
    return start(state_dir) if args.action == "start" else stop(state_dir)


if __name__ == "__main__":
    sys.exit(main())
