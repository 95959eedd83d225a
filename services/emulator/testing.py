"""Endpoints that let transport tests provoke every answer a real service might give.

Each endpoint's behaviour is chosen by its path and query, so tests running in parallel do not
disturb each other. Waits are bounded and end early when the emulator stops.
"""

import base64
import hashlib
import os
import re

from .app import router
from .server import HttpError, Response, Takeover

_CHUNK_KEY = re.compile(r"[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}\Z")
_PATTERN = bytes(range(251))
_MAX_BYTES = 64 * 1024 * 1024


def _echo(request):
    try:
        text = request.body.decode("utf-8") if len(request.body) <= 1024 * 1024 else None
    except UnicodeDecodeError:
        text = None
    return {
        "method": request.method,
        "path": request.path,
        "query": request.query,
        "version": request.version,
        "headers": [[name, value] for name, value in request.headers],
        "body": text,
        "body_size": len(request.body),
        "body_sha256": hashlib.sha256(request.body).hexdigest(),
    }


@router.route(None, r"/test/echo(/.*)?")
def echo(app, request):
    """Answers 200 with the request as received: method, headers in order, body."""
    return Response.json(_echo(request))


@router.route(None, r"/test/status/([0-9]{3})(/.*)?")
def status(app, request):
    """Answers the status in the path; `body` sets the body text. A 3xx carries a Location
    (to the echo endpoint, or to `location`, which may name another origin), so a client that
    wrongly follows redirects is seen doing it."""
    code = int(request.match.group(1))
    if not 200 <= code <= 599:
        raise HttpError(400, "status must lie between 200 and 599")
    headers = []
    if 300 <= code <= 399:
        location = request.params.get("location", "/test/echo/redirected")
        if not re.fullmatch(r"[\x21-\x7e]{1,2048}", location):
            raise HttpError(400, "location must be visible ASCII")  # no header injection
        headers.append(("Location", location))
    if code in (204, 304):
        return Response(code, b"", headers)
    if "body" in request.params:
        return Response(code, request.params["body"], headers, "text/plain")
    return Response.json({"status": code}, code, headers)


def _partial_head(total):
    return (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
            b"Content-Length: " + str(total).encode() + b"\r\n\r\n")


def _phase(request):
    phase = request.params.get("phase", "before_headers")
    if phase not in ("before_headers", "mid_body"):
        raise HttpError(400, "phase must be 'before_headers' or 'mid_body'")
    return phase


@router.route(None, r"/test/stall(/.*)?")
def stall(app, request):
    """Says nothing for `seconds` (before the status line, or after 10 of 1000 body bytes),
    then answers normally."""
    seconds = request.int_param("seconds", 30, 1, 120)
    phase = _phase(request)

    def run(write):
        if phase == "mid_body":
            write(_partial_head(1000) + bytes(10))
        if app.stopping.wait(seconds):
            return
        if phase == "mid_body":
            write(bytes(990))
        else:
            write(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Type: application/json\r\n"
                  b"\r\n{}")
    return Takeover(200, run)


@router.route(None, r"/test/drop(/.*)?")
def drop(app, request):
    """Closes the connection without an answer, or after 10 of 1000 announced body bytes."""
    phase = _phase(request)
    if phase == "before_headers":
        return Takeover(0, lambda write: None)
    return Takeover(200, lambda write: write(_partial_head(1000) + bytes(10)))


@router.route({"GET"}, r"/test/bytes")
def some_bytes(app, request):
    """`size` bytes of a fixed pattern (byte i is i mod 251)."""
    size = request.int_param("size", 0, 0, _MAX_BYTES)
    data = (_PATTERN * (size // len(_PATTERN) + 1))[:size]
    return Response(200, data, content_type="application/octet-stream")


def _chunk_path(app, request):
    key = request.match.group(1)
    if not _CHUNK_KEY.match(key):
        raise HttpError(400, "invalid chunk key")
    folder = os.path.join(app.paths["state_dir"], "test-chunks")
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, key)


@router.route({"PUT"}, r"/test/chunks/([^/]+)")
def put_chunk(app, request):
    """Stores the body and answers 200 with an entity tag (the body's MD5 in quotes).
    `status` answers that status instead, storing nothing; `etag_header` names the header
    (for example in lower case, as HTTP/2 delivers it)."""
    path = _chunk_path(app, request)
    forced = request.int_param("status", 200, 200, 599)
    if forced != 200:
        return Response.json({"status": forced}, forced)
    header = request.params.get("etag_header", "ETag")
    if header.lower() != "etag":
        raise HttpError(400, "etag_header must be a spelling of ETag")
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(request.body)
    os.replace(tmp, path)
    etag = '"' + hashlib.md5(request.body).hexdigest() + '"'
    return Response(200, b"", [(header, etag)])


@router.route({"GET"}, r"/test/chunks/([^/]+)")
def get_chunk(app, request):
    path = _chunk_path(app, request)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        raise HttpError(404, "no such chunk")
    return Response.json({"size": len(data), "sha256": hashlib.sha256(data).hexdigest(),
                          "base64": base64.b64encode(data).decode() if len(data) <= 65536
                          else None})


@router.route({"GET"}, r"/test/whoami")
def whoami(app, request):
    """The user of the request's access token (401 without a valid one)."""
    user_id, email = app.authenticate(request)
    return Response.json({"user_id": user_id, "email": email})
