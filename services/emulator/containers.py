"""The account service's container records: the count and list of a user's container ids and
the stored configuration of one container.

Tests seed the records; the service treats them as opaque. Choices where the client's contract
leaves the service open: "limit" and "offset" are decimal texts (400 otherwise, and "limit" at
most 1000); a container configuration is found by exactly the three filter values, else 404.
"""

import json

from .app import router
from .server import HttpError, Response
from .state import register_schema

_MAX_LIMIT = 1000
_FILTERS = ("container_local_user_id", "container_guid", "salt")

_SCHEMA = """
CREATE TABLE IF NOT EXISTS container_guids (
    seq     INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL REFERENCES users(id),
    doc     TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS container_configs (
    user_id                 TEXT NOT NULL REFERENCES users(id),
    container_local_user_id TEXT NOT NULL,
    container_guid          TEXT NOT NULL,
    salt                    TEXT NOT NULL,
    doc                     TEXT NOT NULL,
    PRIMARY KEY (user_id, container_local_user_id, container_guid, salt)
);
"""
register_schema(_SCHEMA)


def _decimal(request, name, default=None):
    text = request.params.get(name)
    if text is None and default is not None:
        return default
    if text is None or not text.isdigit() or len(text) > 9:
        raise HttpError(400, f"'{name}' must be a decimal number")
    return int(text)


@router.route({"GET"}, r"/v1/users/containers/count", account_errors=True)
def count(app, request):
    user_id, _ = app.authenticate(request)
    rows = app.state.query("SELECT COUNT(*) FROM container_guids WHERE user_id = ?", (user_id,))
    return Response.json({"count": rows[0][0]})


@router.route({"GET"}, r"/v1/users/containers", account_errors=True)
def listing(app, request):
    user_id, _ = app.authenticate(request)
    limit, offset = _decimal(request, "limit"), _decimal(request, "offset")
    if limit > _MAX_LIMIT:
        raise HttpError(400, f"'limit' must be at most {_MAX_LIMIT}")
    rows = app.state.query("SELECT doc FROM container_guids WHERE user_id = ? ORDER BY seq "
                           "LIMIT ? OFFSET ?", (user_id, limit, offset))
    return Response.json([json.loads(doc) for (doc,) in rows])


@router.route({"GET"}, r"/v1/containers", account_errors=True)
def config(app, request):
    user_id, _ = app.authenticate(request)
    values = [request.params.get(f"filters[{name}]") for name in _FILTERS]
    if any(v is None for v in values):
        raise HttpError(400, "the three filters are required")
    rows = app.state.query("SELECT doc FROM container_configs WHERE user_id = ? AND "
                           "container_local_user_id = ? AND container_guid = ? AND salt = ?",
                           [user_id] + values)
    if not rows:
        raise HttpError(404, "no such container")
    return Response.json(json.loads(rows[0][0]))


# Test control.

@router.route({"POST"}, r"/_emulator/containers/([^/]+)")
def seed(app, request):
    """{"guids": [records], optional "configs": [{the three filter values, "config": record}]}
    are added to the user's."""
    user_id = request.match.group(1)
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    guids, configs = body.get("guids", []), body.get("configs", [])
    if not isinstance(guids, list) or not isinstance(configs, list) or not all(
            isinstance(e, dict) for e in guids + configs):
        raise HttpError(400, "'guids' and 'configs' must be lists of objects")
    if not app.state.query("SELECT 1 FROM users WHERE id = ?", (user_id,)):
        raise HttpError(404, "no such user")
    for entry in configs:
        if not all(isinstance(entry.get(k), str) for k in _FILTERS) or not isinstance(
                entry.get("config"), dict):
            raise HttpError(400, "a config names the three filter values and a 'config' object")

    def work(execute):
        for guid in guids:
            execute("INSERT INTO container_guids(user_id, doc) VALUES (?, ?)",
                    (user_id, json.dumps(guid)))
        for entry in configs:
            execute("INSERT OR REPLACE INTO container_configs(user_id, container_local_user_id, "
                    "container_guid, salt, doc) VALUES (?, ?, ?, ?, ?)",
                    [user_id] + [entry[k] for k in _FILTERS] + [json.dumps(entry["config"])])
    app.state.transaction(work)
    return Response(201)
