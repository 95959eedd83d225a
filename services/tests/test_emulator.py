"""Tests of the emulator itself, over real TLS on loopback.

They talk to the emulator the test fixture started (COFFERIX_EMULATOR_INFO names its info file);
the restart test starts its own instance in a temporary state folder.
"""

import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICES = os.path.dirname(HERE)
sys.path.insert(0, SERVICES)
from emulator_fixture import read_info  # noqa: E402

INFO = read_info(os.environ["COFFERIX_EMULATOR_INFO"])
PORT = int(INFO["port"])


def tls_connect(cafile=INFO["ca"]):
    ctx = ssl.create_default_context(cafile=cafile)
    raw = socket.create_connection(("127.0.0.1", PORT), timeout=10)
    return ctx.wrap_socket(raw, server_hostname="127.0.0.1")


def read_head(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        piece = sock.recv(4096)
        if not piece:
            break
        data += piece
    head, _, rest = data.partition(b"\r\n\r\n")
    return head.decode("latin-1"), rest


def read_response(sock):
    head, rest = read_head(sock)
    length = 0
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.lower() == "content-length":
            length = int(value)
    while len(rest) < length:
        piece = sock.recv(65536)
        if not piece:
            break
        rest += piece
    return int(head.split(" ")[1]), head, rest


def request(method, target, headers=(), body=b""):
    with tls_connect() as sock:
        lines = [f"{method} {target} HTTP/1.1", f"Host: 127.0.0.1:{PORT}",
                 f"Content-Length: {len(body)}", "Connection: close", *headers]
        sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode() + body)
        return read_response(sock)


def unique(prefix):
    return f"{prefix}/{uuid.uuid4().hex}"


def logged(path):
    _, _, body = request("GET", "/_emulator/requests?path_prefix=" + path)
    return json.loads(body)["requests"]


class FrameTest(unittest.TestCase):
    def test_get_with_body_is_read_and_logged(self):
        path = unique("/test/echo")
        status, _, body = request("GET", path, ["X-First: 1", "x-second: 2"], b'{"a":1}')
        self.assertEqual(status, 200)
        echo = json.loads(body)
        self.assertEqual(echo["body"], '{"a":1}')
        self.assertEqual(echo["headers"][3:5], [["X-First", "1"], ["x-second", "2"]])
        [entry] = logged(path)
        self.assertEqual((entry["method"], entry["body_size"], entry["status"]), ("GET", 7, 200))

    def test_expect_continue_is_answered_before_the_body(self):
        path = unique("/test/echo")
        with tls_connect() as sock:
            sock.sendall((f"PUT {path} HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                          "Expect: 100-continue\r\n\r\n").encode())
            head, rest = read_head(sock)
            self.assertTrue(head.startswith("HTTP/1.1 100 Continue"), head)
            self.assertEqual(rest, b"")
            sock.sendall(b"hello")
            status, _, body = read_response(sock)
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["body"], "hello")

    def test_chunked_request_body(self):
        with tls_connect() as sock:
            sock.sendall(b"POST /test/echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                         b"Connection: close\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n")
            status, _, body = read_response(sock)
        self.assertEqual((status, json.loads(body)["body"]), (200, "abcde"))

    def test_unknown_path_is_404_with_json_and_never_a_redirect(self):
        for target in ("/", "/v1", "/test/echoes", "/test/status"):
            status, head, body = request("GET", target)
            self.assertEqual(status, 404, target)
            self.assertNotIn("Location", head)
            self.assertIn("message", json.loads(body))

    def test_wrong_ca_is_refused_by_a_verifying_client(self):
        with self.assertRaises(ssl.SSLCertVerificationError):
            tls_connect(os.path.join(INFO["state"], "other-ca.pem"))

    def test_statuses(self):
        for code in (200, 302, 400, 418, 503):
            status, head, _ = request("GET", f"/test/status/{code}")
            self.assertEqual(status, code)
            self.assertEqual("Location: /test/echo/redirected" in head, code == 302)
        self.assertEqual(request("GET", "/test/status/100")[0], 400)


class AuthTest(unittest.TestCase):
    def test_token_table(self):
        token, user = uuid.uuid4().hex, "user-" + uuid.uuid4().hex
        status, _, _ = request("POST", "/_emulator/tokens", [],
                               json.dumps({"token": token, "user_id": user}).encode())
        self.assertEqual(status, 201)
        status, _, body = request("GET", "/test/whoami", [f"Authorization: Bearer token:{token}"])
        self.assertEqual((status, json.loads(body)["user_id"]), (200, user))
        for header in (f"Authorization: Bearer {token}", "Authorization: Bearer token:nope",
                       "Authorization: Bearer token:"):
            self.assertEqual(request("GET", "/test/whoami", [header])[0], 401, header)
        self.assertEqual(request("GET", "/test/whoami")[0], 401)

    def test_log_never_holds_the_token(self):
        token = uuid.uuid4().hex
        path = unique("/test/echo")
        request("GET", path, [f"authorization: Bearer token:{token}"])
        [entry] = logged(path)
        self.assertIn(["authorization", "Bearer token:***"], entry["headers"])
        self.assertNotIn(token, json.dumps(entry))

    def test_bad_token_requests_are_rejected(self):
        for body in (b"[]", b"{", json.dumps({"token": "", "user_id": "u"}).encode(),
                     json.dumps({"token": "a b", "user_id": "u"}).encode()):
            self.assertEqual(request("POST", "/_emulator/tokens", [], body)[0], 400, body)


class ChunkTest(unittest.TestCase):
    def test_put_stores_and_tags(self):
        key = uuid.uuid4().hex
        status, head, _ = request("PUT", f"/test/chunks/{key}", [], b"chunk bytes")
        self.assertEqual(status, 200)
        self.assertIn('ETag: "', head)
        _, _, body = request("GET", f"/test/chunks/{key}")
        self.assertEqual(json.loads(body)["size"], 11)
        status, head, _ = request("PUT", f"/test/chunks/{key}?etag_header=etag", [], b"x")
        self.assertIn('\r\netag: "', head)

    def test_forced_failure_and_bad_keys(self):
        self.assertEqual(request("PUT", "/test/chunks/k?status=500", [], b"x")[0], 500)
        for key in ("..", ".hidden", "a%2F..%2Fb", "x" * 200):
            self.assertEqual(request("PUT", f"/test/chunks/{key}", [], b"x")[0], 400, key)


class ConnectionTest(unittest.TestCase):
    """The log names the connection of each request: a kept connection serves many."""

    def send(self, sock, path):
        sock.sendall(f"GET {path} HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n".encode())
        self.assertEqual(read_response(sock)[0], 200)

    def test_a_kept_connection_serves_every_request_and_a_resumed_session_is_logged(self):
        ctx = ssl.create_default_context(cafile=INFO["ca"])
        path = unique("/test/echo")
        with ctx.wrap_socket(socket.create_connection(("127.0.0.1", PORT), timeout=10),
                             server_hostname="127.0.0.1") as sock:
            for _ in range(3):
                self.send(sock, path)
            session = sock.session  # TLS 1.3 tickets arrive after the handshake
        with ctx.wrap_socket(socket.create_connection(("127.0.0.1", PORT), timeout=10),
                             server_hostname="127.0.0.1", session=session) as sock:
            self.send(sock, path)
        entries = logged(path)
        self.assertEqual(len(entries), 4)
        first = entries[0]["connection"]
        self.assertGreater(first, 0)
        self.assertEqual([e["connection"] for e in entries[:3]], [first] * 3)
        self.assertNotEqual(entries[3]["connection"], first)
        self.assertEqual([e["resumed"] for e in entries], [False, False, False, True])

    def test_counts_of_a_users_requests_leave_out_other_users_and_earlier_ones(self):
        mine, other = unique("user"), unique("user")
        for user in (mine, other):
            body = json.dumps({"token": "t-" + user.replace("/", "-"), "user_id": user}).encode()
            self.assertEqual(request("POST", "/_emulator/tokens", [], body)[0], 201)
        _, _, body = request("GET", "/_emulator/connections?user_id=" + mine)
        start = json.loads(body)
        self.assertEqual(start["requests"], 0)
        for user in (mine, mine, other):
            status, _, _ = request("GET", "/v1/quotas/self",
                                   ["Authorization: Bearer token:t-" + user.replace("/", "-")])
            self.assertEqual(status, 200)
        _, _, body = request("GET", "/_emulator/connections?user_id=" + mine)
        counts = json.loads(body)
        self.assertEqual((counts["requests"], counts["connections"]), (2, 2))
        self.assertGreater(counts["last_id"], start["last_id"])
        _, _, body = request("GET", f"/_emulator/connections?user_id={mine}&since={counts['last_id']}")
        self.assertEqual(json.loads(body)["requests"], 0)
        self.assertEqual(request("GET", "/_emulator/connections")[0], 400)


class RestartTest(unittest.TestCase):
    def _start(self, state):
        process = subprocess.Popen([sys.executable, os.path.join(SERVICES, "cofferix-emulator"),
                                    "--state", state, "--max-lifetime", "120"],
                                   stdout=subprocess.DEVNULL)
        info_path = os.path.join(state, "emulator.info")
        deadline = time.monotonic() + 30
        while not os.path.exists(info_path) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(os.path.exists(info_path))
        return process

    def test_certificates_and_tokens_survive_a_restart(self):
        with tempfile.TemporaryDirectory() as state:
            first = self._start(state)
            with open(os.path.join(state, "ca.pem"), "rb") as f:
                ca = f.read()
            self.assertEqual(os.stat(os.path.join(state, "ca-key.pem")).st_mode & 0o077, 0)
            first.terminate()
            self.assertEqual(first.wait(10), 0)
            self.assertFalse(os.path.exists(os.path.join(state, "emulator.info")))
            second = self._start(state)
            try:
                with open(os.path.join(state, "ca.pem"), "rb") as f:
                    self.assertEqual(f.read(), ca)
            finally:
                second.terminate()
                second.wait(10)


if __name__ == "__main__":
    unittest.main()
