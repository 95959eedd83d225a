#!/usr/bin/python3
"""Starts and stops one emulator for a test run.

  emulator_fixture.py start --state DIR   fresh state folder, free port, waits until it answers
  emulator_fixture.py stop --state DIR    stops the emulator that `start` launched there

Once started, DIR/emulator.info holds url=, port=, ca=, state= and pid= lines, and DIR/other-ca.pem
is a CA that did not sign the emulator's certificate (for tests that must be refused).

Once the emulator answers, `start` also starts Debian's mosquitto on a free loopback port: TLS
only, with the emulator's server.pem and server-key.pem, no anonymous clients, nothing kept on
disk; its password file (two users with random passwords, see emulator/broker.py), ACL file and
log (`log_type all`) live in DIR. It registers the broker with the emulator and adds to
emulator.info: broker=mqtts://127.0.0.1:<port>, broker_port=, broker_der= (a DER copy of
server.pem, the certificate to pin), broker_ca= (the emulator's CA), broker_log= and broker_pid=.
`stop` stops the broker before the emulator.
"""

import argparse
import contextlib
import json
import os
import secrets
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import time
import urllib.request

from cryptography import x509
from cryptography.hazmat.primitives import serialization

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from emulator import tls  # noqa: E402

PID_FILE = "fixture.pid"
BROKER_PID_FILE = "broker.pid"
BROKER_CONFIG = "mosquitto.conf"
CLIENT_USER = "cofferix-client"
PUBLISHER_USER = "cofferix-emulator"
MQTT_DEFAULT_PORT = 1883  # never taken: a broker of the machine may want it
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


def _arguments(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def _ours(pid, state_dir):
    """True when pid is an emulator serving this state folder (not a recycled pid)."""
    args = _arguments(pid)
    return any(a.endswith(b"cofferix-emulator") for a in args) and state_dir.encode() in args


def _our_broker(pid, state_dir):
    """True when pid is the mosquitto started with this state folder's configuration."""
    args = _arguments(pid)
    config = os.path.join(state_dir, BROKER_CONFIG).encode()
    return bool(args) and os.path.basename(args[0]) == b"mosquitto" and config in args


def _end(pid_path, ours):
    """Stops the process the pid file names, when ours(pid) still says it is the one started."""
    try:
        with open(pid_path) as f:
            pid = int(f.read().strip())
    except (OSError, ValueError):
        return
    if ours(pid):
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        while _alive(pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        if _alive(pid) and ours(pid):
            os.kill(pid, signal.SIGKILL)
    # A stop running beside this one may have removed it already.
    with contextlib.suppress(FileNotFoundError):
        os.remove(pid_path)


def stop(state_dir):
    """Stops the broker, then the emulator."""
    _end(os.path.join(state_dir, BROKER_PID_FILE), lambda pid: _our_broker(pid, state_dir))
    _end(os.path.join(state_dir, PID_FILE), lambda pid: _ours(pid, state_dir))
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


def _free_port():
    while True:
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if port != MQTT_DEFAULT_PORT:
            return port


def _private_file(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(text)


def _write_broker_files(state_dir, port, users):
    """The password file (hashed in place: no password on a command line), the ACL file and the
    configuration; answers the configuration's and the log's paths."""
    passwords = os.path.join(state_dir, "broker.passwd")
    _private_file(passwords, "".join(f"{name}:{password}\n" for name, password in users.items()))
    subprocess.run(["mosquitto_passwd", "-U", passwords], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    acl = os.path.join(state_dir, "broker.acl")
    _private_file(acl, f"user {CLIENT_USER}\n"
                       "topic read #\ntopic write delivered\ntopic write ack\n"
                       f"user {PUBLISHER_USER}\n"
                       "topic write #\ntopic read delivered\ntopic read ack\n")
    log = os.path.join(state_dir, "broker.log")
    config = os.path.join(state_dir, BROKER_CONFIG)
    _private_file(config, f"listener {port} 127.0.0.1\n"
                          f"certfile {os.path.join(state_dir, tls.SERVER_FILE)}\n"
                          f"keyfile {os.path.join(state_dir, tls.SERVER_KEY_FILE)}\n"
                          "allow_anonymous false\n"
                          "persistence false\n"
                          f"password_file {passwords}\n"
                          f"acl_file {acl}\n"
                          # only as root it changes user; the state folder is root's then
                          "user root\n"
                          f"log_dest file {log}\n"
                          "log_type all\n")
    return config, log


def _listening(port, process, ca, deadline):
    """True once the broker completes a TLS handshake with the emulator's certificate (so the
    listener is this broker, not whoever else took the port); False when it exited first."""
    context = ssl.create_default_context(cafile=ca)
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1) as raw:
                with context.wrap_socket(raw, server_hostname="127.0.0.1"):
                    return True
        except (OSError, ssl.SSLError):
            time.sleep(0.05)
    raise SystemExit("mosquitto did not listen in time")


def _post(info, path, body):
    ctx = ssl.create_default_context(cafile=info["ca"])
    request = urllib.request.Request(info["url"] + path.lstrip("/"), json.dumps(body).encode(),
                                     {"Content-Type": "application/json"})
    with urllib.request.urlopen(request, context=ctx, timeout=30) as reply:
        return reply.status


def _start_broker(state_dir, info):
    users = {CLIENT_USER: secrets.token_urlsafe(24), PUBLISHER_USER: secrets.token_urlsafe(24)}
    out = open(os.path.join(state_dir, "broker.out"), "wb")
    # A port free a moment ago may be taken by the time the broker binds it: then another.
    for _ in range(5):
        port = _free_port()
        config, log = _write_broker_files(state_dir, port, users)
        process = subprocess.Popen(["mosquitto", "-c", config], stdin=subprocess.DEVNULL,
                                   stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
        with open(os.path.join(state_dir, BROKER_PID_FILE), "w") as f:
            f.write(str(process.pid))
        if _listening(port, process, info["ca"], time.monotonic() + 30):
            break
    else:
        raise SystemExit(f"mosquitto exited with {process.returncode} before listening; see "
                         f"{os.path.join(state_dir, 'broker.out')}")
    endpoint = f"mqtts://127.0.0.1:{port}"
    _post(info, "/_emulator/notifications/broker", {
        "endpoint": endpoint, "pid": process.pid,
        "client": {"username": CLIENT_USER, "password": users[CLIENT_USER]},
        "publisher": {"username": PUBLISHER_USER, "password": users[PUBLISHER_USER]}})
    with open(os.path.join(state_dir, tls.SERVER_FILE), "rb") as f:
        certificate = x509.load_pem_x509_certificate(f.read())
    der = os.path.join(state_dir, "broker.der")
    with open(der, "wb") as f:
        f.write(certificate.public_bytes(serialization.Encoding.DER))
    info_path = os.path.join(state_dir, "emulator.info")
    with open(info_path) as f:
        text = f.read()
    text += "".join(f"{key}={value}\n" for key, value in (
        ("broker", endpoint), ("broker_port", port), ("broker_der", der),
        ("broker_ca", info["ca"]), ("broker_log", log), ("broker_pid", process.pid)))
    with open(info_path + ".tmp", "w") as f:
        f.write(text)
    os.replace(info_path + ".tmp", info_path)
    return endpoint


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
    endpoint = _start_broker(state_dir, info)
    print(f"emulator {info['url']} pid {info['pid']} state {state_dir} broker {endpoint}")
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
