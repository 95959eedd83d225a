"""The emulator's persistent state: one SQLite file in the state folder.

Every query takes its values as parameters; no request text is ever put into SQL.
"""

import contextlib
import json
import os
import sqlite3
import threading
import time

DB_FILE = "emulator.sqlite"

_SCHEMA = """
CREATE TABLE IF NOT EXISTS users (
    id         TEXT PRIMARY KEY,
    email      TEXT NOT NULL,
    created_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
    token      TEXT PRIMARY KEY,
    user_id    TEXT NOT NULL REFERENCES users(id),
    created_at REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS request_log (
    id           INTEGER PRIMARY KEY AUTOINCREMENT,
    time         REAL NOT NULL,
    method       TEXT NOT NULL,
    path         TEXT NOT NULL,
    query        TEXT NOT NULL,
    version      TEXT NOT NULL,
    headers      TEXT NOT NULL,
    body_size    INTEGER NOT NULL,
    body_sha256  TEXT NOT NULL,
    user_id      TEXT,
    status       INTEGER NOT NULL,
    body         TEXT,
    connection   INTEGER NOT NULL DEFAULT 0,
    resumed      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS request_log_path ON request_log(path);
"""


_MODULE_SCHEMAS = []
_secret_lock = threading.Lock()


def secret_file(state_dir, name, make):
    """The bytes of a secret kept in the state folder (mode 0600), made by make() on first use."""
    path = os.path.join(state_dir, name)
    with _secret_lock:
        try:
            with open(path, "rb") as f:
                return f.read()
        except FileNotFoundError:
            data = make()
            tmp = f"{path}.{os.getpid()}.tmp"
            fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            os.replace(tmp, path)
            return data


def register_schema(sql):
    """Tables of a service module, created with the emulator's own when the state opens."""
    _MODULE_SCHEMAS.append(sql)


class State:
    """Shared by all request threads; one lock serialises the connection."""

    def __init__(self, state_dir):
        self.dir = state_dir
        self._lock = threading.Lock()
        self._db = sqlite3.connect(os.path.join(state_dir, DB_FILE), check_same_thread=False,
                                   isolation_level=None)
        self._db.execute("PRAGMA journal_mode=WAL")
        # Every request writes its log entry: in WAL mode this keeps each commit safe from a
        # crash of the emulator without waiting for the disk to sync on every request.
        self._db.execute("PRAGMA synchronous=NORMAL")
        self._db.execute("PRAGMA foreign_keys=ON")
        self._db.executescript(_SCHEMA)
        # A state folder written before the log kept connections gets their columns.
        columns = {row[1] for row in self._db.execute("PRAGMA table_info(request_log)")}
        for column in ("connection", "resumed"):
            if column not in columns:
                self._db.execute(
                    f"ALTER TABLE request_log ADD COLUMN {column} INTEGER NOT NULL DEFAULT 0")
        for sql in _MODULE_SCHEMAS:
            self._db.executescript(sql)

    def close(self):
        with self._lock:
            self._db.close()

    @contextlib.contextmanager
    def locked(self):
        """The connection under the state lock, for a service module's own tables."""
        with self._lock:
            yield self._db

    def _run(self, sql, params=()):
        with self._lock:
            return self._db.execute(sql, params).fetchall()

    def query(self, sql, params=()):
        """Rows of one statement; values always go in as parameters."""
        return self._run(sql, params)

    def transaction(self, work):
        """Runs work(execute) in one transaction, execute(sql, params) giving the rows; the
        transaction is rolled back when work raises."""
        with self._lock:
            self._db.execute("BEGIN IMMEDIATE")
            try:
                result = work(lambda sql, params=(): self._db.execute(sql, params).fetchall())
                self._db.execute("COMMIT")
                return result
            except BaseException:
                self._db.execute("ROLLBACK")
                raise

    # users and tokens

    def add_token(self, token, user_id, email):
        now = time.time()
        with self._lock:
            self._db.execute("BEGIN")
            try:
                self._db.execute(
                    "INSERT INTO users(id, email, created_at) VALUES (?, ?, ?) "
                    "ON CONFLICT(id) DO UPDATE SET email = excluded.email",
                    (user_id, email, now))
                self._db.execute(
                    "INSERT INTO tokens(token, user_id, created_at) VALUES (?, ?, ?) "
                    "ON CONFLICT(token) DO UPDATE SET user_id = excluded.user_id",
                    (token, user_id, now))
                self._db.execute("COMMIT")
            except Exception:
                self._db.execute("ROLLBACK")
                raise

    def user_for_token(self, token):
        """(user id, email) of the token's owner, or None."""
        rows = self._run(
            "SELECT users.id, users.email FROM tokens JOIN users ON users.id = tokens.user_id "
            "WHERE tokens.token = ?", (token,))
        return rows[0] if rows else None

    # request log

    def log_request(self, entry):
        with self._lock:
            cur = self._db.execute(
                "INSERT INTO request_log(time, method, path, query, version, headers, body_size, "
                "body_sha256, user_id, status, body, connection, resumed) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                (time.time(), entry["method"], entry["path"], entry["query"], entry["version"],
                 json.dumps(entry["headers"]), entry["body_size"], entry["body_sha256"],
                 entry["user_id"], entry["status"], entry.get("body"),
                 entry.get("connection", 0), 1 if entry.get("resumed") else 0))
            return cur.lastrowid

    def connection_counts(self, user_id, since=0):
        """Of the user's logged requests after id `since`: how many, over how many connections,
        how many of those resumed a TLS session; and the last id of the whole log."""
        rows = self._run(
            "SELECT COUNT(*), COUNT(DISTINCT connection), "
            "COUNT(DISTINCT CASE WHEN resumed THEN connection END) FROM request_log "
            "WHERE id > ? AND user_id = ?", (since, user_id))
        last = self._run("SELECT COALESCE(MAX(id), 0) FROM request_log")
        requests, connections, resumed = rows[0]
        return {"requests": requests, "connections": connections, "resumed": resumed,
                "last_id": last[0][0]}

    def requests(self, path_prefix="", since=0):
        # A prefix match without LIKE, so '%' and '_' in a path mean themselves.
        rows = self._run(
            "SELECT id, time, method, path, query, version, headers, body_size, body_sha256, "
            "user_id, status, body, connection, resumed FROM request_log "
            "WHERE id > ? AND substr(path, 1, length(?)) = ? ORDER BY id",
            (since, path_prefix, path_prefix))
        keys = ("id", "time", "method", "path", "query", "version", "headers", "body_size",
                "body_sha256", "user_id", "status", "body", "connection", "resumed")
        result = []
        for row in rows:
            item = dict(zip(keys, row))
            item["headers"] = json.loads(item["headers"])
            item["resumed"] = bool(item["resumed"])
            result.append(item)
        return result
