"""HTTP/1.1 over TLS on loopback: request parsing, routing, the request log.

Each connection gets its own thread; the TLS handshake runs there too, so a client that never
finishes its handshake cannot hold up the others. Requests may carry a body with any method
(GET included), sized by Content-Length or sent chunked. "Expect: 100-continue" is answered
with "100 Continue" before the body is read. The emulator never redirects: only a test endpoint
asked for a 3xx status sends one.
"""

import hashlib
import http.server
import json
import re
import socket
import socketserver
import ssl
import sys
import threading
import urllib.parse

MAX_BODY = 256 * 1024 * 1024


class HttpError(Exception):
    """Raised by a handler to answer with an error status and a JSON error body."""

    def __init__(self, status, message):
        super().__init__(message)
        self.status = status
        self.message = message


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
    def __init__(self, status=200, body=b"", headers=None, content_type=None):
        self.status = status
        self.body = body if isinstance(body, bytes) else body.encode("utf-8")
        self.headers = list(headers or [])
        if content_type:
            self.headers.insert(0, ("Content-Type", content_type))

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


class Router:
    def __init__(self):
        self._routes = []

    def route(self, methods, pattern):
        """Decorator: `methods` is a set of method names or None for any method."""
        compiled = re.compile(pattern + r"\Z")

        def register(func):
            self._routes.append((methods, compiled, func))
            return func
        return register

    def find(self, method, path):
        allowed = False
        for methods, pattern, func in self._routes:
            match = pattern.match(path)
            if match:
                if methods is None or method in methods:
                    return func, match
                allowed = True
        if allowed:
            raise HttpError(405, "method not allowed")
        raise HttpError(404, "no such endpoint")


def error_response(status, message):
    reason = http.server.BaseHTTPRequestHandler.responses.get(status, ("Error",))[0]
    return Response.json({"error": reason, "message": message}, status)


def _masked_headers(headers):
    """Header pairs for the request log: the access token never lands there."""
    result = []
    for name, value in headers:
        if name.lower() == "authorization":
            value = "Bearer token:***" if value.startswith("Bearer token:") else "***"
        result.append([name, value])
    return result


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "CofferixEmulator/1"
    timeout = 60

    def version_string(self):
        return self.server_version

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

    def _read_body(self):
        if (self.headers.get("Transfer-Encoding") or "").lower() == "chunked":
            parts, total = [], 0
            while True:
                line = self.rfile.readline(1024)
                try:
                    size = int(line.split(b";")[0].strip(), 16)
                except ValueError:
                    raise HttpError(400, "invalid chunk size")
                if size == 0:
                    while self.rfile.readline(65537) not in (b"\r\n", b"\n", b""):
                        pass
                    break
                total += size
                if total > MAX_BODY:
                    raise HttpError(413, "body too large")
                parts.append(self.rfile.read(size))
                self.rfile.readline(3)
            return b"".join(parts)
        length = self.headers.get("Content-Length")
        if length is None:
            return b""
        try:
            size = int(length)
        except ValueError:
            raise HttpError(400, "invalid Content-Length")
        if size < 0:
            raise HttpError(400, "invalid Content-Length")
        if size > MAX_BODY:
            raise HttpError(413, "body too large")
        body = self.rfile.read(size)
        if len(body) != size:
            raise ConnectionError("body cut short")
        return body

    def _dispatch(self):
        server = self.server
        headers = list(self.headers.items())
        request = None
        body = b""
        try:
            body = self._read_body()
            request = Request(self.command, self.path, self.request_version, headers, body, None)
            func, request.match = server.router.find(self.command, request.path)
            result = func(server.app, request)
        except HttpError as e:
            if request is None:
                self.close_connection = True  # the body was not read to its end
            result = error_response(e.status, e.message)
        except ConnectionError:
            raise
        except Exception as e:  # a fault of the emulator itself: say so, keep serving
            print(f"emulator: {self.command} {self.path.split('?')[0]} failed: {e!r}",
                  file=sys.stderr)
            result = error_response(500, "internal emulator error")

        split = urllib.parse.urlsplit(self.path)
        entry = {
            "method": self.command, "path": split.path, "query": split.query,
            "version": self.request_version, "headers": _masked_headers(headers),
            "body_size": len(body), "body_sha256": hashlib.sha256(body).hexdigest(),
            "user_id": request.user[0] if request and request.user else None,
            "status": result.status,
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
        names = {name.lower() for name, _ in response.headers}
        for name, value in response.headers:
            self.send_header(name, value)
        if "content-length" not in names:
            self.send_header("Content-Length", str(len(response.body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(response.body)


class EmulatorServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, app, router, ssl_context):
        self.app = app
        self.router = router
        self.ssl_context = ssl_context
        super().__init__(address, _Handler)

    def finish_request(self, sock, address):
        sock.settimeout(_Handler.timeout)
        try:
            tls = self.ssl_context.wrap_socket(sock, server_side=True)
        except (ssl.SSLError, OSError):
            return  # a client that refused our certificate, or went away mid-handshake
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
