"""The marketing-automation service's event intake.

Service:
  POST /api/events/track   header "Api-Key"; body {"email", "eventName"} as one JSON object
       labelled "application/json".
       A missing or wrong key: 401 {"msg": "Invalid API key", "code": "BadApiKey"};
       a body that is not such an object, or lacks a text email or eventName: 400
       {"msg": ..., "code": "BadJsonBody" | "BadParams"}; else 200 {"msg": "", "code": "Success"}.
Control:
  PUT /_emulator/marketing/api-key {"key": K}   the key the intake accepts from now on
The key is DEFAULT_API_KEY until a test sets another. The request log masks it.
"""

import json
import secrets
import threading

from .analytics import media_type
from .app import router
from .server import HttpError, Response

# A fixed value, so that tests and scripts/run configure the client without reading a file.
DEFAULT_API_KEY = "0123456789abcdef0123456789abcdef"

_lock = threading.Lock()
_api_key = DEFAULT_API_KEY


def _answer(status, msg, code):
    return Response.json({"msg": msg, "code": code}, status)


@router.route({"POST"}, r"/api/events/track")
def track(app, request):
    given = request.header("Api-Key")
    with _lock:
        expected = _api_key
    if given is None or not secrets.compare_digest(given.encode(), expected.encode()):
        return _answer(401, "Invalid API key", "BadApiKey")
    if media_type(request) != "application/json":
        return _answer(400, "the body must be labelled application/json", "BadJsonBody")
    try:
        body = json.loads(request.body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        return _answer(400, "the body is not valid JSON", "BadJsonBody")
    if not isinstance(body, dict):
        return _answer(400, "the body must be one JSON object", "BadJsonBody")
    for name in ("email", "eventName"):
        if not isinstance(body.get(name), str):
            return _answer(400, f"'{name}' must be a text", "BadParams")
    return _answer(200, "", "Success")


@router.route({"PUT"}, r"/_emulator/marketing/api-key")
def set_api_key(app, request):
    global _api_key
    body = request.json()
    key = body.get("key") if isinstance(body, dict) else None
    if not isinstance(key, str) or not key:
        raise HttpError(400, "'key' must be a non-empty text")
    with _lock:
        _api_key = key
    return Response(204)
