"""The notification service: broker credentials (/v1/notifications/tokens) and its events.

Choices where the client's contract leaves the service open: "platform_id" must be the number
100 (this platform) and "app_user_uid" a non-empty text, else 400. Credentials a test has set
for the user win; else the answer names the registered broker (broker.py) with its client user;
with neither, 404. Every successful token request records the pair (user, "app_user_uid"): the
user's installations, to which events go.

The events are the documents the client decodes: {"message": {"data": {"event": {"type",
"attributes"}, "metadata": {"acked": false, "created_at": <Unix seconds>, "message_id",
"target_uid"}}}}, one per installation, published at QoS 1 without retain. The event topics, the
credentials handed out and the publisher (broker.py) are the emulator's choices: the topics are
among those the client subscribes to, "cloud_sync" for "sync_cloud_files" and "item_share" for
every other type.

Control:
  POST /_emulator/notifications/<user>    {"endpoint","username","password"}: the user's
                                          credentials
  POST /_emulator/notifications/publish   {"user_id"|"target_uid","type","attributes"[,"topic",
                                          "message_id","raw"]}: one event per installation of the
                                          user, or one to that target; with "raw" (a text) that
                                          payload once, as given. Answers {"message_ids"}.
  GET  /_emulator/notifications/acks[?message_id=]
                                          the acknowledgements that came in, in order
"""

import json
import time
import uuid

from . import broker
from .app import router
from .server import HttpError, Response
from .state import register_schema

_PLATFORM_ID = 100
_KEYS = ("endpoint", "username", "password")
SYNC_TYPE = "sync_cloud_files"

_SCHEMA = """
CREATE TABLE IF NOT EXISTS notification_credentials (
    user_id TEXT PRIMARY KEY REFERENCES users(id),
    doc     TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS notification_installations (
    user_id      TEXT NOT NULL,
    app_user_uid TEXT NOT NULL,
    created_at   REAL NOT NULL,
    PRIMARY KEY (user_id, app_user_uid)
);
"""
register_schema(_SCHEMA)


def default_topic(event_type):
    return "cloud_sync" if event_type == SYNC_TYPE else "item_share"


def installations(app, user_ids):
    """The installation identifiers of these users, in the order they were recorded."""
    result = []
    for user_id in user_ids:
        result += [row[0] for row in app.state.query(
            "SELECT app_user_uid FROM notification_installations WHERE user_id = ? "
            "ORDER BY created_at, app_user_uid", (user_id,))]
    return result


def event_document(event_type, attributes, message_id, target_uid):
    return {"message": {"data": {
        "event": {"type": event_type, "attributes": attributes},
        "metadata": {"acked": False, "created_at": int(time.time()),
                     "message_id": message_id, "target_uid": target_uid}}}}


def publish_events(app, targets, event_type, attributes, topic=None, message_id=None):
    """Publishes one event to each target installation; answers the message ids. Without a
    registered broker nothing is sent (503 for the control route's callers)."""
    registered = broker.registered(app)
    if registered is None:
        raise HttpError(503, "no broker is registered")
    ids = []
    for target in targets:
        mid = message_id or str(uuid.uuid4())
        payload = json.dumps(event_document(event_type, attributes, mid, target),
                             separators=(",", ":"))
        if not registered.publish(topic or default_topic(event_type), payload.encode()):
            raise HttpError(502, "the broker did not acknowledge the event")
        ids.append(mid)
    return ids


@router.route({"POST"}, r"/v1/notifications/tokens", account_errors=True)
def tokens(app, request):
    user_id, _ = app.authenticate(request)
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    platform = body.get("platform_id")
    if not isinstance(platform, int) or isinstance(platform, bool) or platform != _PLATFORM_ID:
        raise HttpError(400, "'platform_id' must be the number 100")
    uid = body.get("app_user_uid")
    if not isinstance(uid, str) or not uid:
        raise HttpError(400, "'app_user_uid' must be a non-empty string")
    rows = app.state.query("SELECT doc FROM notification_credentials WHERE user_id = ?",
                           (user_id,))
    registered = broker.registered(app)
    if rows:
        doc = json.loads(rows[0][0])
    elif registered is not None:
        doc = {"endpoint": registered.endpoint, **registered.client}
    else:
        raise HttpError(404, "no broker credentials for this user")
    app.state.query("INSERT OR IGNORE INTO notification_installations(user_id, app_user_uid, "
                    "created_at) VALUES (?, ?, ?)", (user_id, uid, time.time()))
    return Response.json(doc)


@router.route({"POST"}, r"/_emulator/notifications/publish")
def publish(app, request):
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    user_id, target = body.get("user_id"), body.get("target_uid")
    if isinstance(user_id, int) and not isinstance(user_id, bool):
        user_id = str(user_id)  # the account's number, as the users table keeps it
        body["user_id"] = user_id
    if (user_id is None) == (target is None):
        raise HttpError(400, "give either 'user_id' or 'target_uid'")
    for key in ("user_id", "target_uid", "topic", "message_id", "raw"):
        if body.get(key) is not None and (not isinstance(body[key], str) or not body[key]):
            raise HttpError(400, f"'{key}' must be a non-empty text")
    topic, message_id, raw = body.get("topic"), body.get("message_id"), body.get("raw")
    event_type = body.get("type")
    if raw is None and not isinstance(event_type, str):
        raise HttpError(400, "'type' must be a text")
    attributes = body.get("attributes", {})
    if not isinstance(attributes, dict):
        raise HttpError(400, "'attributes' must be an object")
    if user_id is not None:
        if not app.state.query("SELECT 1 FROM users WHERE id = ?", (user_id,)):
            raise HttpError(404, "no such user")
        targets = installations(app, [user_id])
        if not targets:
            raise HttpError(404, "the user has no installations (no token request yet)")
    else:
        targets = [target]
    if raw is not None:
        registered = broker.registered(app)
        if registered is None:
            raise HttpError(503, "no broker is registered")
        if not registered.publish(topic or default_topic(event_type), raw.encode()):
            raise HttpError(502, "the broker did not acknowledge the payload")
        return Response.json({"message_ids": [message_id] if message_id else []})
    return Response.json({"message_ids": publish_events(app, targets, event_type, attributes,
                                                        topic, message_id)})


@router.route({"GET"}, r"/_emulator/notifications/acks")
def acknowledgements(app, request):
    return Response.json({"acks": broker.acks(app, request.params.get("message_id"))})


@router.route({"POST"}, r"/_emulator/notifications/([^/]+)")
def seed(app, request):
    """Sets the user's credentials {"endpoint", "username", "password"} (texts)."""
    user_id = request.match.group(1)
    body = request.json()
    if not isinstance(body, dict) or not all(isinstance(body.get(k), str) for k in _KEYS):
        raise HttpError(400, "expected {\"endpoint\", \"username\", \"password\"} texts")
    if not app.state.query("SELECT 1 FROM users WHERE id = ?", (user_id,)):
        raise HttpError(404, "no such user")
    doc = {k: body[k] for k in _KEYS}
    app.state.query("INSERT INTO notification_credentials(user_id, doc) VALUES (?, ?) "
                    "ON CONFLICT(user_id) DO UPDATE SET doc = excluded.doc",
                    (user_id, json.dumps(doc)))
    return Response.json(doc, 201)
