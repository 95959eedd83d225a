"""Command line: cofferix-emulator --state DIR [--port N] [--info FILE] [--max-lifetime S]"""

import argparse
import os
import signal
import sys
import threading

from . import (accounts, cdn, cloudstorage, containers, control, identities, kvstorage,  # noqa: F401
               legacy, notifications, organizations, plans, shares, site, testing,
               vaults)  # (endpoints register)
from . import analytics, crashreports, marketing, remoteconfig, updates  # noqa: F401
from . import tls
from .app import App, router
from .server import EmulatorServer
from .state import State

HOST = "127.0.0.1"  # loopback only, whatever else is asked
INFO_FILE = "emulator.info"


def write_info(path, values):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        for key, value in values.items():
            f.write(f"{key}={value}\n")
    os.replace(tmp, path)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="cofferix-emulator",
                                     description="Local emulator of the Cofferix services.")
    parser.add_argument("--state", required=True, help="state folder (created when missing)")
    parser.add_argument("--port", type=int, default=0, help="TCP port; 0 picks a free one")
    parser.add_argument("--info", help="where to write url, port, ca and pid once listening "
                        f"(default: <state>/{INFO_FILE})")
    parser.add_argument("--max-lifetime", type=float, default=0,
                        help="stop by itself after this many seconds (0: run until stopped)")
    args = parser.parse_args(argv)

    state_dir = os.path.abspath(args.state)
    os.makedirs(state_dir, mode=0o700, exist_ok=True)
    paths = tls.ensure_certificates(state_dir)
    paths["state_dir"] = state_dir
    state = State(state_dir)
    app = App(state, paths)
    server = EmulatorServer((HOST, args.port), app, router, tls.server_context(paths))
    port = server.server_address[1]
    app.origin = f"https://{HOST}:{port}"

    def stop(*_):
        app.stopping.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if args.max_lifetime > 0:
        timer = threading.Timer(args.max_lifetime, stop)
        timer.daemon = True
        timer.start()

    info = args.info or os.path.join(state_dir, INFO_FILE)
    write_info(info, {"url": f"https://{HOST}:{port}/", "port": port, "ca": paths[tls.CA_FILE],
                      "state": state_dir, "pid": os.getpid(),
                      "updates_public_key": updates.public_key_text(state_dir),
                      "crash_reports_api_key": crashreports.api_key(state_dir),
                      "marketing_api_key": marketing.DEFAULT_API_KEY})
    print(f"cofferix-emulator: listening on https://{HOST}:{port}/ (CA {paths[tls.CA_FILE]})",
          flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        app.stopping.set()
        server.server_close()
        state.close()
        try:
            os.remove(info)
        except FileNotFoundError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
