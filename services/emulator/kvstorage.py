"""The account service's per-user key-value storage (/v1/storage/kv).

Keys and values are opaque texts to the service. Choices where the client's contract leaves it
open: a write of an existing key replaces its value; an unknown key is 404; the listing is in
the order the keys were first written.
"""

import urllib.parse

from .app import router
from .server import HttpError, Response
from .state import register_schema

_SCHEMA = """
CREATE TABLE IF NOT EXISTS kv_entries (
    seq     INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL REFERENCES users(id),
    key     TEXT NOT NULL,
    value   TEXT NOT NULL,
    UNIQUE (user_id, key)
);
"""
register_schema(_SCHEMA)


def _put(app, user_id, key, value):
    app.state.query("INSERT INTO kv_entries(user_id, key, value) VALUES (?, ?, ?) "
                    "ON CONFLICT(user_id, key) DO UPDATE SET value = excluded.value",
                    (user_id, key, value))


def _pair(body):
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    key, value = body.get("key"), body.get("value")
    if not isinstance(key, str) or not key or not isinstance(value, str):
        raise HttpError(400, "'key' must be a non-empty string and 'value' a string")
    return key, value


def _entries(app, user_id):
    return [{"key": k, "value": v} for k, v in app.state.query(
        "SELECT key, value FROM kv_entries WHERE user_id = ? ORDER BY seq", (user_id,))]


@router.route({"GET", "POST"}, r"/v1/storage/kv", account_errors=True)
def entries(app, request):
    user_id, _ = app.authenticate(request)
    if request.method == "GET":
        return Response.json(_entries(app, user_id))
    key, value = _pair(request.json())
    _put(app, user_id, key, value)
    return Response.json({"key": key, "value": value})


@router.route({"GET"}, r"/v1/storage/kv/([^/]+)", account_errors=True)
def entry(app, request):
    user_id, _ = app.authenticate(request)
    key = urllib.parse.unquote(request.match.group(1))
    rows = app.state.query("SELECT value FROM kv_entries WHERE user_id = ? AND key = ?",
                           (user_id, key))
    if not rows:
        raise HttpError(404, "no such key")
    return Response.json({"key": key, "value": rows[0][0]})


# Test control.

@router.route({"POST", "GET"}, r"/_emulator/kv/([^/]+)")
def control(app, request):
    """POST {"key", "value"} seeds an entry of the user; GET reads the user's entries."""
    user_id = request.match.group(1)
    if not app.state.query("SELECT 1 FROM users WHERE id = ?", (user_id,)):
        raise HttpError(404, "no such user")
    if request.method == "POST":
        key, value = _pair(request.json())
        _put(app, user_id, key, value)
        return Response.json({"key": key, "value": value}, 201)
    return Response.json(_entries(app, user_id))
