"""HTTP/1.1 over TLS on loopback: request parsing, routing, the request log.

Each connection gets its own thread; the TLS handshake runs there too, so a client that never
finishes its handshake cannot hold up the others. Requests may carry a body with any method
(GET included), sized by Content-Length or sent chunked. "Expect: 100-continue" is answered
with "100 Continue" before the body is read. The emulator redirects only where a web page would
(the sign-in form of site.py) and where a test endpoint is asked for a 3xx status.
"""

import hashlib
import http.server
import itertools
import json
import os
import re
import socket
import socketserver
import ssl
import sys
import threading
import urllib.parse

MAX_BODY = 256 * 1024 * 1024  # bodies read into memory (API calls)
MAX_STREAMED_BODY = 5 * 1000 ** 3 + 1  # bodies streamed to disk (object parts)
LOGGED_BODY = 1024 * 1024  # API bodies up to this size are kept as text in the request log

# The connection the current thread serves (one thread per connection): its number in order of
# acceptance and whether its TLS handshake resumed an earlier session. The request log keeps
# both, so a test can see whether a client keeps its connections.
_connection = threading.local()


class HttpError(Exception):
    """Raised by a handler to answer with an error status and a JSON error body.

    `code` is the account service's backend code; refusals of routes in the account form carry
    one (a generic code by status when the handler names none)."""

    def __init__(self, status, message, code=None):
        super().__init__(message)
        self.status = status
        self.message = message
        self.code = code


class Request:
    def __init__(self, method, target, version, headers, body, match):
        split = urllib.parse.urlsplit(target)
        self.method = method
        self.path = split.path
        self.query = split.query
        self.params = {k: v[-1] for k, v in
                       urllib.parse.parse_qs(split.query, keep_blank_values=True).items()}
        self.version = version
        self.headers = headers  # [(name, value)] in arrival order, names as sent
        self.body = body
        self.match = match
        self.user = None  # (user id, email) once authenticated
        self.owner = None  # user id behind a pre-signed URL, named by its route
        self.stream = None  # BodyStream of routes that read their body themselves
        self.overrides = {}  # service values a fault rule replaces (quota, page size, ...)

    def header(self, name):
        """First value of a header, names compared without case (HTTP/2 sends lower case)."""
        wanted = name.lower()
        for key, value in self.headers:
            if key.lower() == wanted:
                return value
        return None

    def int_param(self, name, default, low, high):
        text = self.params.get(name)
        if text is None:
            return default
        try:
            value = int(text)
        except ValueError:
            raise HttpError(400, f"query parameter '{name}' is not a number")
        if not low <= value <= high:
            raise HttpError(400, f"query parameter '{name}' is out of range [{low}, {high}]")
        return value

    def json(self):
        try:
            return json.loads(self.body.decode("utf-8")) if self.body else None
        except (UnicodeDecodeError, ValueError):
            raise HttpError(400, "body is not valid JSON")


class Response:
    def __init__(self, status=200, body=b"", headers=None, content_type=None, file=None):
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")
        self.headers = list(headers or [])
        self.file = file  # path of a body streamed from disk instead of `body`
        if content_type:
            self.headers.insert(0, ("Content-Type", content_type))

    def body_size(self):
        return os.path.getsize(self.file) if self.file else len(self.body)

    def body_pieces(self, limit=None):
        """The body in pieces of at most 1 MiB, cut after `limit` bytes when given."""
        left = self.body_size() if limit is None else limit
        if not self.file:
            yield self.body[:left]
            return
        with open(self.file, "rb") as f:
            while left > 0:
                piece = f.read(min(left, 1 << 20))
                if not piece:
                    return
                left -= len(piece)
                yield piece

    @staticmethod
    def from_file(path, content_type="application/octet-stream", headers=None):
        return Response(200, b"", headers, content_type, file=path)

    @staticmethod
    def json(value, status=200, headers=None):
        return Response(status, json.dumps(value, separators=(",", ":")), headers,
                        "application/json")


class Takeover:
    """A handler result that writes to the connection itself (stalls, drops).

    `run(writer)` gets a function that writes raw bytes; the connection is closed afterwards.
    `status` is what the request log records (0 when nothing was answered)."""

    def __init__(self, status, run):
        self.status = status
        self.run = run


class Route:
    def __init__(self, func, stream_body, owner, account_errors):
        self.func = func
        self.stream_body = stream_body  # the handler reads request.stream itself
        self.owner = owner  # (app, request) -> user id of a request without token, or None
        self.account_errors = account_errors  # refusals in the account form {"errors": ...}


class Router:
    def __init__(self):
        self._routes = []

    def route(self, methods, pattern, stream_body=False, owner=None, account_errors=False):
        """Decorator: `methods` is a set of method names or None for any method.

        `stream_body` routes get the body as request.stream (object bodies of any size, never
        held in memory); `owner` names the user of requests that carry no token (pre-signed
        URLs), so that fault rules scoped to a user match them; `account_errors` routes answer
        every refusal as {"errors": {"code", "message"}}, a 401 for a bad token included."""
        compiled = re.compile(pattern + r"\Z")

        def register(func):
            self._routes.append((methods, compiled,
                                 Route(func, stream_body, owner, account_errors)))
            return func
        return register

    def find(self, method, path):
        allowed = False
        for methods, pattern, route in self._routes:
            match = pattern.match(path)
            if match:
                if methods is None or method in methods:
                    return route, match
                allowed = True
        if allowed:
            raise HttpError(405, "method not allowed")
        raise HttpError(404, "no such endpoint")


def generic_code(status):
    """The backend code of a refusal whose handler names none. The service's codes for such
    refusals are not known to the client, which reads only a few of them (1000, 1004, 2018);
    3000 + status keeps them apart from those."""
    return 3000 + status


def error_response(status, message, code=None):
    """The error body: the account form {"errors": {"code", "message"}} when a backend code is
    given, else the storage services' {"error", "message"}."""
    if code is not None:
        return Response.json({"errors": {"code": code, "message": message}}, status)
    reason = http.server.BaseHTTPRequestHandler.responses.get(status, ("Error",))[0]
    return Response.json({"error": reason, "message": message}, status)


def _masked_headers(headers):
    """Header pairs for the request log: the access token and API keys never land there."""
    result = []
    for name, value in headers:
        if name.lower() == "authorization":
            value = "Bearer token:***" if value.startswith("Bearer token:") else "***"
        elif name.lower() in ("crash-api-key", "api-key"):
            value = "***"
        result.append([name, value])
    return result


# Values that never land in the request log: pre-signed URL signatures, the sign-in and
# renewal secrets and the web site's passwords. An empty value stays visible (it is no secret,
# and tests check for it).
_SECRET_NAMES = ("signature", "renew_token", "verifier", "exchange_token", "password")


def _masked_query(query):
    """The query for the request log, with the secret parameters masked."""
    parts = query.split("&")
    for index, part in enumerate(parts):
        name, equals, value = part.partition("=")
        if equals and value and urllib.parse.unquote_plus(name) in _SECRET_NAMES:
            parts[index] = name + "=***"
    return "&".join(parts)


def _masked_body(text):
    """A logged JSON body with the values of the secret members masked; a body that is no JSON
    is read as form data."""
    if text is None or not any(name in text for name in _SECRET_NAMES):
        return text
    try:
        value = json.loads(text)
    except ValueError:
        return _masked_query(text)

    def mask(node):
        if isinstance(node, dict):
            return {k: "***" if k in _SECRET_NAMES and v not in ("", None) else mask(v)
                    for k, v in node.items()}
        if isinstance(node, list):
            return [mask(v) for v in node]
        return node
    return json.dumps(mask(value), separators=(",", ":"))


class BodyStream:
    """The request body, sized by Content-Length or sent chunked, read once and in order.

    Counts and digests what passes (the request log keeps size and SHA-256 of every body);
    `kept` holds the bytes only when read with read_all."""

    def __init__(self, rfile, headers):
        self._rfile = rfile
        self.size = 0
        self.sha256 = hashlib.sha256()
        self.kept = b""
        self._chunked = (headers.get("Transfer-Encoding") or "").lower() == "chunked"
        self._left_in_chunk = 0
        self.finished = False
        self.length = None
        if not self._chunked:
            length = headers.get("Content-Length")
            if length is None:
                self.length = 0
            else:
                try:
                    self.length = int(length)
                except ValueError:
                    raise HttpError(400, "invalid Content-Length")
                if self.length < 0:
                    raise HttpError(400, "invalid Content-Length")
            self._left_in_chunk = self.length
            self.finished = self.length == 0

    def _next_chunk(self):
        line = self._rfile.readline(1024)
        try:
            size = int(line.split(b";")[0].strip(), 16)
        except ValueError:
            raise HttpError(400, "invalid chunk size")
        if size == 0:
            while self._rfile.readline(65537) not in (b"\r\n", b"\n", b""):
                pass
            self.finished = True
        self._left_in_chunk = size

    def read(self, n=1 << 20):
        """Up to n bytes; b"" at the end. A body cut short raises ConnectionError."""
        while not self.finished and self._left_in_chunk == 0:
            if not self._chunked:
                self.finished = True
                break
            self._next_chunk()
        if self.finished and self._left_in_chunk == 0:
            return b""
        data = self._rfile.read(min(n, self._left_in_chunk))
        if not data:
            raise ConnectionError("body cut short")
        self._left_in_chunk -= len(data)
        self.size += len(data)
        self.sha256.update(data)
        if self._left_in_chunk == 0:
            if self._chunked:
                self._rfile.readline(3)
            else:
                self.finished = True
        return data

    def read_all(self, limit):
        if self.length is not None and self.length > limit:
            raise HttpError(413, "body too large")
        parts = []
        while True:
            piece = self.read()
            if not piece:
                break
            if self.size > limit:
                raise HttpError(413, "body too large")
            parts.append(piece)
        self.kept = b"".join(parts)
        return self.kept

    def drain(self, limit):
        """Reads and drops what is left of a body of at most `limit` more bytes; True once the
        body has been read to its end (so the connection can serve the next request)."""
        try:
            while not self.finished:
                if self.length is not None and self.length - self.size > limit:
                    return False
                before = self.size
                if not self.read() and not self.finished:
                    return False
                limit -= self.size - before
                if limit < 0:
                    return False
        except (HttpError, ConnectionError, OSError):
            return False
        return True

    def save_as(self, path, limit):
        """Writes the whole body to a new file at `path` (through a temporary name, so that a cut
        or refused body leaves nothing); answers its size."""
        tmp = f"{path}.{os.getpid()}.{threading.get_ident()}.tmp"
        try:
            with open(tmp, "wb") as f:
                size = self.copy_to(f, limit)
            os.replace(tmp, path)
        finally:
            if os.path.exists(tmp):
                os.remove(tmp)
        return size

    def copy_to(self, f, limit):
        """Writes the whole body to the file object; 413 beyond `limit` bytes."""
        if self.length is not None and self.length > limit:
            raise HttpError(413, "body too large")
        while True:
            piece = self.read()
            if not piece:
                return self.size
            if self.size > limit:
                raise HttpError(413, "body too large")
            f.write(piece)


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "CofferixEmulator/1"
    timeout = 60
    # An answer's head and a body of up to this size go out in one write, as services send
    # them: the client then wakes once per answer, not once for the head and again for the body.
    # Each request's answer is flushed at its end (and a 100 Continue at once).
    wbufsize = 64 * 1024
    # A larger body still follows its head in a write of its own; with Nagle's algorithm it
    # would wait for the client's delayed acknowledgement of the head, some 40 ms per request.
    disable_nagle_algorithm = True

    def version_string(self):
        return self.server_version

    def handle_expect_100(self):
        super().handle_expect_100()
        self.wfile.flush()  # the client sends the body only once it reads this
        return True

    def log_message(self, format, *args):
        pass  # the request log is the record; the request line may carry pre-signed queries

    def handle_one_request(self):
        try:
            self.raw_requestline = self.rfile.readline(65537)
            if not self.raw_requestline:
                self.close_connection = True
                return
            if len(self.raw_requestline) > 65536:
                self.send_error(414)
                return
            if not self.parse_request():  # answers 100 Continue when the client asks for it
                return
            self._dispatch()
            self.wfile.flush()
        except (socket.timeout, ConnectionError, ssl.SSLError):
            self.close_connection = True

    def _dispatch(self):
        server = self.server
        headers = list(self.headers.items())
        request = None
        stream = None
        fault = None
        route = None
        try:
            stream = BodyStream(self.rfile, self.headers)
            request = Request(self.command, self.path, self.request_version, headers, b"", None)
            route, request.match = server.router.find(self.command, request.path)
            if route.stream_body:
                request.stream = stream
            else:
                request.body = stream.read_all(MAX_BODY)
            request.owner = route.owner(server.app, request) if route.owner else None
            fault = server.app.faults.take(server.app, request)
            result = fault.before(request) if fault else None
            if result is None:
                result = route.func(server.app, request)
                if fault:
                    result = fault.after(result)
        except HttpError as e:
            code = e.code
            if code is None and route is not None and route.account_errors:
                code = generic_code(e.status)
            result = error_response(e.status, e.message, code)
        except ConnectionError:
            raise
        except Exception as e:  # a fault of the emulator itself: say so, keep serving
            print(f"emulator: {self.command} {self.path.split('?')[0]} failed: {e!r}",
                  file=sys.stderr)
            result = error_response(500, "internal emulator error",
                                    generic_code(500) if route and route.account_errors else None)
        if stream is None or not stream.drain(LOGGED_BODY):
            self.close_connection = True  # the body was not read to its end

        split = urllib.parse.urlsplit(self.path)
        body_text = None
        if stream and request is not None and request.stream is None \
                and len(stream.kept) <= LOGGED_BODY:
            try:
                body_text = stream.kept.decode("utf-8")
            except UnicodeDecodeError:
                body_text = None
        entry = {
            "method": self.command, "path": split.path, "query": _masked_query(split.query),
            "version": self.request_version, "headers": _masked_headers(headers),
            "body_size": stream.size if stream else 0,
            "body_sha256": (stream.sha256 if stream else hashlib.sha256()).hexdigest(),
            "body": _masked_body(body_text),
            # pre-signed requests carry no token: their route names the user behind them
            "user_id": (request.user[0] if request.user else server.app.user_of(request))
            if request else None,
            "status": result.status,
            "connection": getattr(_connection, "number", 0),
            "resumed": getattr(_connection, "resumed", False),
        }
        # Logged before answering, so a test that got its answer finds the entry.
        server.app.state.log_request(entry)

        if isinstance(result, Takeover):
            self.close_connection = True
            try:
                result.run(self._write_raw)
            except (ConnectionError, ssl.SSLError, socket.timeout):
                pass
            return
        self._send(result)

    def _write_raw(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def _send(self, response):
        self.send_response(response.status)
        # A 204 or 304 has no body by definition: bytes sent after one (a fault rule's error
        # body) would be read as the start of the next answer on a kept connection.
        bodiless = response.status in (204, 304)
        names = {name.lower() for name, _ in response.headers}
        for name, value in response.headers:
            if not (bodiless and name.lower() == "content-length"):
                self.send_header(name, value)
        if "content-length" not in names and not bodiless:
            self.send_header("Content-Length", str(response.body_size()))
        self.end_headers()
        if self.command != "HEAD" and not bodiless:
            for piece in response.body_pieces():
                self.wfile.write(piece)


class EmulatorServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    # One emulator serves every test program of a run at once; the default backlog of 5 drops
    # connections when many arrive together.
    request_queue_size = 128

    def __init__(self, address, app, router, ssl_context):
        self.app = app
        self.router = router
        self.ssl_context = ssl_context
        self._connection_numbers = itertools.count(1)
        self._numbers_lock = threading.Lock()
        super().__init__(address, _Handler)

    def finish_request(self, sock, address):
        sock.settimeout(_Handler.timeout)
        try:
            tls = self.ssl_context.wrap_socket(sock, server_side=True)
        except (ssl.SSLError, OSError):
            return  # a client that refused our certificate, or went away mid-handshake
        with self._numbers_lock:
            _connection.number = next(self._connection_numbers)
        _connection.resumed = tls.session_reused
        try:
            self.RequestHandlerClass(tls, address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass


def start_in_thread(server):
    thread = threading.Thread(target=server.serve_forever, name="emulator-serve", daemon=True)
    thread.start()
    return thread
