"""The notification service's broker credentials (/v1/notifications/tokens).

Choices where the client's contract leaves the service open: "platform_id" must be the number
100 (this platform) and "app_user_uid" a non-empty text, else 400; a user whose credentials no
test has set is 404.
"""

import json

from .app import router
from .server import HttpError, Response
from .state import register_schema

_PLATFORM_ID = 100
_KEYS = ("endpoint", "username", "password")

_SCHEMA = """
CREATE TABLE IF NOT EXISTS notification_credentials (
    user_id TEXT PRIMARY KEY REFERENCES users(id),
    doc     TEXT NOT NULL
);
"""
register_schema(_SCHEMA)


@router.route({"POST"}, r"/v1/notifications/tokens", account_errors=True)
def tokens(app, request):
    user_id, _ = app.authenticate(request)
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    platform = body.get("platform_id")
    if not isinstance(platform, int) or isinstance(platform, bool) or platform != _PLATFORM_ID:
        raise HttpError(400, "'platform_id' must be the number 100")
    if not isinstance(body.get("app_user_uid"), str) or not body["app_user_uid"]:
        raise HttpError(400, "'app_user_uid' must be a non-empty string")
    rows = app.state.query("SELECT doc FROM notification_credentials WHERE user_id = ?",
                           (user_id,))
    if not rows:
        raise HttpError(404, "no broker credentials for this user")
    return Response.json(json.loads(rows[0][0]))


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
