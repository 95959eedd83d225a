"""The notification service's side of the MQTT broker: its registration and the publisher.

The broker is Debian's mosquitto, which the fixture starts (emulator_fixture.py) and registers
here; the emulator is one of its clients. The two users, the topics each may use and this
publisher are the emulator's choices, where the client's contract names only the topics it
subscribes to and the two it acknowledges on:
  - the client user (handed out by /v1/notifications/tokens) reads every topic and writes only
    "delivered" and "ack";
  - the publisher user (this module) writes every topic and reads "delivered" and "ack", and keeps
    every message that arrives there (topic, exact payload, time) in the state.
The emulator stops the registered broker when it stops itself, so that a run that dies before
its clean-up leaves no broker behind.

Control:
  POST /_emulator/notifications/broker  {"endpoint","pid","client":{"username","password"},
                                         "publisher":{"username","password"}}: connects the
                                         publisher (502 when it cannot)
"""

import json
import os
import signal
import ssl
import threading
import time
import urllib.parse

import paho.mqtt.client as paho

from . import tls
from .app import router
from .server import HttpError, Response
from .state import register_schema

ACK_TOPICS = ("delivered", "ack")
_CONNECT_BOUND = 10  # seconds the registration waits for the publisher's CONNACK
_PUBLISH_BOUND = 10  # seconds a publish waits for the broker's PUBACK

register_schema("""
CREATE TABLE IF NOT EXISTS notification_acks (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    time       REAL NOT NULL,
    topic      TEXT NOT NULL,
    payload    BLOB NOT NULL,
    message_id TEXT
);
""")


class Broker:
    """The registered broker and the publisher's connection to it."""

    def __init__(self, app, endpoint, host, port, pid, client, publisher):
        self.endpoint = endpoint
        self.pid = pid
        self.client = client  # {"username", "password"} handed to the application
        self._app = app
        self._subscribed = threading.Event()
        self._mqtt = paho.Client(client_id=f"cofferix-emulator-{os.getpid()}",
                                 clean_session=True, protocol=paho.MQTTv311)
        self._mqtt.username_pw_set(publisher["username"], publisher["password"])
        context = ssl.create_default_context(cafile=app.paths[tls.CA_FILE])
        self._mqtt.tls_set_context(context)
        self._mqtt.on_connect = self._on_connect
        self._mqtt.on_subscribe = lambda *_: self._subscribed.set()
        self._mqtt.on_message = self._on_message
        self._host, self._port = host, port

    def start(self):
        """Connects and subscribes to the acknowledgements; False when that fails in time."""
        try:
            self._mqtt.connect(self._host, self._port, keepalive=30)
        except (OSError, ssl.SSLError):
            return False
        self._mqtt.loop_start()
        return self._subscribed.wait(_CONNECT_BOUND)

    def stop(self):
        self._mqtt.disconnect()
        self._mqtt.loop_stop()

    def publish(self, topic, payload):
        """Publishes at QoS 1; True once the broker has acknowledged it."""
        info = self._mqtt.publish(topic, payload, qos=1, retain=False)
        try:
            info.wait_for_publish(_PUBLISH_BOUND)
        except (RuntimeError, ValueError):
            return False
        return info.is_published()

    def _on_connect(self, client, userdata, flags, code):
        if code == 0:
            client.subscribe([(topic, 1) for topic in ACK_TOPICS])

    def _on_message(self, client, userdata, message):
        message_id = None
        try:
            document = json.loads(message.payload.decode("utf-8"))
            if isinstance(document, dict) and isinstance(document.get("message_id"), str):
                message_id = document["message_id"]
        except ValueError:
            pass
        self._app.state.query(
            "INSERT INTO notification_acks(time, topic, payload, message_id) VALUES (?, ?, ?, ?)",
            (time.time(), message.topic, bytes(message.payload), message_id))


_lock = threading.Lock()
_brokers = {}  # App -> Broker


def registered(app):
    """The registered broker, or None."""
    with _lock:
        return _brokers.get(app)


def acks(app, message_id=None):
    """The recorded acknowledgements in the order they arrived."""
    rows = app.state.query(
        "SELECT time, topic, payload, message_id FROM notification_acks "
        "WHERE ? IS NULL OR message_id = ? ORDER BY id", (message_id, message_id))
    result = []
    for stamp, topic, payload, mid in rows:
        try:
            text = bytes(payload).decode("utf-8")
        except UnicodeDecodeError:
            text = None
        result.append({"time": stamp, "topic": topic, "payload": text,
                       "message_id": mid})
    return result


def _is_mosquitto(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            program = f.read().split(b"\0")[0]
    except OSError:
        return False
    return os.path.basename(program) == b"mosquitto"


def _stop_broker_with(app):
    """Waits for the emulator's stop, then ends the registered broker (when its pid still is a
    broker's)."""
    app.stopping.wait()
    broker = registered(app)
    broker.stop()
    if _is_mosquitto(broker.pid):
        try:
            os.kill(broker.pid, signal.SIGTERM)
        except OSError:
            pass


def _credentials(body, key):
    value = body.get(key)
    if not isinstance(value, dict) or not all(
            isinstance(value.get(k), str) and value[k] for k in ("username", "password")):
        raise HttpError(400, f"'{key}' must be {{\"username\", \"password\"}} texts")
    return {"username": value["username"], "password": value["password"]}


@router.route({"POST"}, r"/_emulator/notifications/broker")
def register(app, request):
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    endpoint, pid = body.get("endpoint"), body.get("pid")
    if not isinstance(endpoint, str):
        raise HttpError(400, "'endpoint' must be a text")
    split = urllib.parse.urlsplit(endpoint)
    if split.scheme != "mqtts" or split.hostname != "127.0.0.1" or not split.port:
        raise HttpError(400, "'endpoint' must be mqtts://127.0.0.1:<port>")
    if not isinstance(pid, int) or isinstance(pid, bool) or pid <= 0:
        raise HttpError(400, "'pid' must be a positive number")
    if not _is_mosquitto(pid):
        raise HttpError(400, "'pid' is not a running mosquitto")
    broker = Broker(app, endpoint, split.hostname, split.port, pid,
                    _credentials(body, "client"), _credentials(body, "publisher"))
    if not broker.start():
        broker.stop()
        raise HttpError(502, "the publisher could not connect to the broker")
    with _lock:
        previous = _brokers.get(app)
        _brokers[app] = broker
    if previous is not None:
        previous.stop()
    else:
        # Not a daemon: the interpreter waits for it, so the broker ends with the emulator.
        threading.Thread(target=_stop_broker_with, args=(app,), name="broker-stop").start()
    return Response.json({"endpoint": endpoint, "pid": pid}, 201)
