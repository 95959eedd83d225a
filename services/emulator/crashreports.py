"""The crash-report service: fatal and non-fatal reports of the application.

Every report carries the project's API key in "Crash-Api-Key"; the emulator's key is a random
32-character lower-case hexadecimal text kept in the state folder and written to emulator.info as
`crash_reports_api_key=`.

Service:
  POST [/projects/<name>]/v1/reports
       {"kind": "fatal"|"nonfatal", "message", "breadcrumbs", "appVersion", "os", "time"};
       401 without the right key, 400 without a known kind or a text message, else 201 {"id"}
Control:
  GET /_emulator/crash-reports[?project=P][&since=ID]   {"reports": [...]} in arrival order
"""

import json
import os
import re
import secrets
import uuid

from .app import router
from .server import HttpError, Response
from .state import register_schema, secret_file

KEY_FILE = "crash-reports-api.key"
_PROJECT = re.compile(r"[A-Za-z0-9_-]{1,64}\Z")
_KINDS = ("fatal", "nonfatal")

_SCHEMA = """
CREATE TABLE IF NOT EXISTS crash_reports (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    report_id   TEXT NOT NULL,
    project     TEXT NOT NULL,
    kind        TEXT NOT NULL,
    message     TEXT NOT NULL,
    body        TEXT NOT NULL
);
"""

register_schema(_SCHEMA)

def api_key(state_dir):
    """The key the service accepts, made on first use and kept."""
    return secret_file(state_dir, KEY_FILE, lambda: secrets.token_hex(16).encode()).decode()


@router.route({"POST"}, r"(?:/projects/([^/]+))?/v1/reports")
def report(app, request):
    project = request.match.group(1) or ""
    if project and not _PROJECT.match(project):
        raise HttpError(404, "no such project")
    given = request.header("Crash-Api-Key")
    if given is None or not secrets.compare_digest(given.encode(),
                                                   api_key(app.paths["state_dir"]).encode()):
        raise HttpError(401, "missing or wrong Crash-Api-Key")
    body = request.json()
    if not isinstance(body, dict) or body.get("kind") not in _KINDS:
        raise HttpError(400, f"kind must be one of {list(_KINDS)}")
    if not isinstance(body.get("message"), str):
        raise HttpError(400, "message must be a text")
    report_id = uuid.uuid4().hex
    app.state.query(
        "INSERT INTO crash_reports(report_id, project, kind, message, body) VALUES (?, ?, ?, ?, ?)",
        (report_id, project, body["kind"], body["message"], json.dumps(body)))
    return Response.json({"id": report_id}, 201)


@router.route({"GET"}, r"/_emulator/crash-reports")
def list_reports(app, request):
    project = request.params.get("project", "")
    if project and not _PROJECT.match(project):
        raise HttpError(400, "project must be 1 to 64 letters, digits, '_' or '-'")
    since = request.int_param("since", 0, 0, 2**62)
    rows = app.state.query(
        "SELECT id, report_id, body FROM crash_reports WHERE project = ? AND id > ? ORDER BY id",
        (project, since))
    return Response.json({"reports": [{"seq": seq, "id": rid, **json.loads(body)}
                                      for seq, rid, body in rows]})
