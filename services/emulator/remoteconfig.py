"""The remote-configuration service: named values that the application fetches at start.

Service:
  GET [/projects/<name>]/v1/values   {"values": {key: value}} of the project
Control:
  POST /_emulator/remote-config[?project=P]   {"values": {key: value}} replaces the project's
       values. Any JSON value is kept as sent, so that tests can publish one of the wrong kind.

Projects keep tests that run at the same time apart; the default project is the empty name.
"""

import json
import re

from .app import router
from .server import HttpError, Response
from .state import register_schema

_PROJECT = re.compile(r"[A-Za-z0-9_-]{1,64}\Z")

_SCHEMA = """
CREATE TABLE IF NOT EXISTS remote_config (
    project TEXT PRIMARY KEY,
    vals    TEXT NOT NULL
);
"""

register_schema(_SCHEMA)


def _project(name):
    if name and not _PROJECT.match(name):
        raise HttpError(400, "project must be 1 to 64 letters, digits, '_' or '-'")
    return name


@router.route({"POST"}, r"/_emulator/remote-config")
def set_values(app, request):
    body = request.json()
    if not isinstance(body, dict) or not isinstance(body.get("values"), dict):
        raise HttpError(400, 'expected {"values": {key: value}}')
    project = _project(request.params.get("project", ""))
    app.state.query(
        "INSERT INTO remote_config(project, vals) VALUES (?, ?) "
        "ON CONFLICT(project) DO UPDATE SET vals = excluded.vals",
        (project, json.dumps(body["values"])))
    return Response.json({"values": body["values"]})


@router.route({"GET"}, r"(?:/projects/([^/]+))?/v1/values")
def values(app, request):
    project = request.match.group(1) or ""
    if project and not _PROJECT.match(project):
        raise HttpError(404, "no such project")
    rows = app.state.query("SELECT vals FROM remote_config WHERE project = ?", (project,))
    # A project nobody configured has no values yet; the client keeps its defaults.
    return Response.json({"values": json.loads(rows[0][0]) if rows else {}})
