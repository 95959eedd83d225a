"""The download host's feature document, served without authorisation.

A document is kept as raw text, so tests can serve capitalised keys or broken JSON. The Linux
path (and the original platform's) serve {"version": 1, "configs": []} until a test sets one.
A test may set a document under another path below "/apps/" too, so that cases running side by
side do not share one document; such a path is 404 until set.
"""

import re

from .app import router
from .server import HttpError, Response
from .state import register_schema

LINUX_PATH = "/apps/linux/generic/Cofferix/FeatureConfigs/CofferixLinux.json"
_STANDARD = (LINUX_PATH, "/apps/macos/generic/Cofferix/FeatureConfigs/CofferixMac.json")
_DEFAULT = b'{"version": 1, "configs": []}'
_DOCUMENT_PATH = re.compile(r"/apps/[A-Za-z0-9._/-]{1,512}\.json\Z")

_SCHEMA = """
CREATE TABLE IF NOT EXISTS cdn_documents (
    path TEXT PRIMARY KEY,
    body BLOB NOT NULL
);
"""
register_schema(_SCHEMA)


@router.route({"GET"}, r"/apps/.+")
def document(app, request):
    rows = app.state.query("SELECT body FROM cdn_documents WHERE path = ?", (request.path,))
    if rows:
        return Response(200, bytes(rows[0][0]), content_type="application/json")
    if request.path in _STANDARD:
        return Response(200, _DEFAULT, content_type="application/json")
    raise HttpError(404, "no such document")


@router.route({"POST", "DELETE"}, r"/_emulator/cdn/document")
def set_document(app, request):
    """POST: the body becomes the document of "path" (the Linux path by default) as it stands;
    DELETE: that path goes back to its default."""
    path = request.params.get("path", LINUX_PATH)
    if not _DOCUMENT_PATH.match(path) or ".." in path:
        raise HttpError(400, "'path' must be a .json path below /apps/")
    if request.method == "DELETE":
        app.state.query("DELETE FROM cdn_documents WHERE path = ?", (path,))
    else:
        app.state.query("INSERT INTO cdn_documents(path, body) VALUES (?, ?) ON CONFLICT(path) "
                        "DO UPDATE SET body = excluded.body", (path, request.body))
    return Response(204)
