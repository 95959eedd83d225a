"""The account service: accounts, token pairs and their renewal, the browser sign-in exchange.

An account has a number (the "user_id" and "id" every module reports for the user), a uuid, an
e-mail address, a key-derivation salt and the optional parts tests seed. Each session is an
access token (in the shared tokens table, so every module accepts it) and a renew token that
works once. The sign-in pages themselves belong to another module; here are the attempt, the
exchange token that completing it hands out, and the exchange for a token pair.

Choices where the client's contract leaves the service open:
- Refusals of the renewal are 400 in the account form: 1000 for a missing or empty renew token,
  2018 for an unknown or used one, 1004 for an expired one.
- Sign-in refusals are 400, never 401 (the caller holds no token yet): 1100 for a malformed
  request, 1101 for an unknown attempt, 1102 for a verifier that does not match the challenge,
  1103 for an exchange token that is wrong, used or older than 10 minutes.
- Access tokens are valid until revoked (tests revoke one to stand for its expiry); their
  "expires_at" says one hour. Renew tokens expire after 30 days or when a test expires them.
- A user known only through /_emulator/tokens has no account: 404 for its account paths.
"""

import base64
import datetime
import hashlib
import json
import re
import secrets
import sqlite3
import time
import uuid as uuidlib

from .app import router
from .server import HttpError, Response
from .state import register_schema

RENEW_PATH = "/v1/users/tokens/renew"
_ACCESS_LIFETIME = 3600
_RENEW_LIFETIME = 30 * 24 * 3600
_EXCHANGE_LIFETIME = 600
_FIRST_NUMBER = 1000
_HEX64 = re.compile(r"[0-9a-f]{64}\Z")

# Backend codes of this module's refusals.
RENEW_TOKEN_MISSING = 1000
RENEW_TOKEN_EXPIRED = 1004
RENEW_TOKEN_UNKNOWN = 2018
SIGNIN_MALFORMED = 1100
SIGNIN_UNKNOWN_ATTEMPT = 1101
SIGNIN_BAD_VERIFIER = 1102
SIGNIN_BAD_EXCHANGE_TOKEN = 1103

_SCHEMA = """
CREATE TABLE IF NOT EXISTS accounts (
    number        INTEGER PRIMARY KEY,
    user_id       TEXT NOT NULL UNIQUE REFERENCES users(id),
    uuid          TEXT NOT NULL UNIQUE,
    salt          TEXT NOT NULL,
    verified      INTEGER NOT NULL,
    cloud_uri     TEXT,
    test_group    INTEGER,
    organization  TEXT,
    services      TEXT,
    created_at    TEXT NOT NULL,
    updated_at    TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS account_sessions (
    renew_token   TEXT PRIMARY KEY,
    access_token  TEXT NOT NULL,
    number        INTEGER NOT NULL REFERENCES accounts(number),
    created_at    REAL NOT NULL,
    renew_expires REAL NOT NULL,
    used          INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS account_attempts (
    attempt        TEXT PRIMARY KEY,
    challenge      TEXT NOT NULL,
    number         INTEGER,
    exchange_token TEXT,
    completed_at   REAL,
    used           INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS account_attempt_pages (
    attempt        TEXT PRIMARY KEY REFERENCES account_attempts(attempt),
    flow           TEXT NOT NULL,
    login_success  TEXT NOT NULL,
    signup_success TEXT NOT NULL,
    failure        TEXT NOT NULL
);
"""
register_schema(_SCHEMA)

_ORGANIZATION_KEYS = ("organization_settings", "organization_user", "organization_key",
                      "organization_invites")

# Other services' parts of the user record: functions (app, account) -> keys that win over the
# seeded blob.
_USER_RECORD_PARTS = []


def add_user_record_part(part):
    _USER_RECORD_PARTS.append(part)


def _date(seconds):
    """The account service's date form: "2024-05-01T12:00:00+0000"."""
    return datetime.datetime.fromtimestamp(int(seconds), datetime.timezone.utc).strftime(
        "%Y-%m-%dT%H:%M:%S+0000")


def _body(request, code=SIGNIN_MALFORMED):
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object", code)
    return body


def _text(obj, key, code):
    value = obj.get(key)
    if not isinstance(value, str) or not value:
        raise HttpError(400, f"'{key}' must be a non-empty string", code)
    return value


def _new_session(execute, number, now):
    """A fresh token pair of the account, in the shared tokens table and here."""
    access, renew = secrets.token_urlsafe(32), secrets.token_urlsafe(32)
    user_id = _one(execute, "SELECT user_id FROM accounts WHERE number = ?", (number,))[0]
    execute("INSERT INTO tokens(token, user_id, created_at) VALUES (?, ?, ?)",
               (access, user_id, now))
    execute("INSERT INTO account_sessions(renew_token, access_token, number, created_at, "
               "renew_expires) VALUES (?, ?, ?, ?, ?)",
               (renew, access, number, now, now + _RENEW_LIFETIME))
    return {"user_id": number, "token": access, "renew_token": renew,
            "expires_at": _date(now + _ACCESS_LIFETIME),
            "renew_expires_at": _date(now + _RENEW_LIFETIME),
            "created_at": _date(now), "updated_at": _date(now)}


def _one(execute, sql, params=()):
    rows = execute(sql, params)
    return rows[0] if rows else None


def _account(app, request):
    user_id, _ = app.authenticate(request)
    account = _account_row(app, user_id)
    if account is None:
        raise HttpError(404, "no account for this user")
    return account


def _user_record(app, account):
    user = {"id": account["number"], "email": account["email"], "salt": account["salt"],
            "created_at": account["created_at"], "updated_at": account["updated_at"],
            "verified": bool(account["verified"]), "uuid": account["uuid"]}
    if account["cloud_uri"] is not None:
        user["cloud_uri"] = account["cloud_uri"]
    if account["test_group"] is not None:
        user["test_group"] = account["test_group"]
    user.update(json.loads(account["organization"] or "{}"))
    for part in _USER_RECORD_PARTS:
        user.update(part(app, account))
    return user


def _service_records(account):
    """The seeded services, each over the default: an active Freemium locker service."""
    created = account["created_at"]
    expires = _date(time.time() + 365 * 24 * 3600)
    seeded = json.loads(account["services"]) if account["services"] is not None else [{}]
    records = []
    for index, entry in enumerate(seeded, start=1):
        info = {"id": index, "created_at": created, "updated_at": created, "name": "Locker",
                "identifier": "locker", "type": "subscription"}
        info.update(entry.get("service", {}))
        record = {"id": index, "created_at": created, "updated_at": created, "service": info,
                  "expires_at": expires, "active": True, "subscription_type": "Freemium"}
        record.update({k: v for k, v in entry.items() if k != "service"})
        records.append(record)
    return records


# The account service.

@router.route({"POST"}, re.escape(RENEW_PATH), account_errors=True)
def renew(app, request):
    """Authorised by the renew token alone: the access token sent is usually the expired one."""
    body = _body(request, RENEW_TOKEN_MISSING)
    renew_token = body.get("renew_token")
    if not isinstance(renew_token, str) or not renew_token:
        raise HttpError(400, "renew token missing", RENEW_TOKEN_MISSING)
    now = time.time()

    def work(execute):
        row = _one(execute, "SELECT number, renew_expires, used FROM account_sessions "
                         "WHERE renew_token = ?", (renew_token,))
        if row is None or row[2]:
            raise HttpError(400, "renew token not found", RENEW_TOKEN_UNKNOWN)
        if row[1] <= now:
            raise HttpError(400, "renew token expired", RENEW_TOKEN_EXPIRED)
        execute("UPDATE account_sessions SET used = 1 WHERE renew_token = ?", (renew_token,))
        return _new_session(execute, row[0], now)
    return Response.json(app.state.transaction(work))


@router.route({"GET"}, r"/v2/users/current", account_errors=True)
def current_user(app, request):
    return Response.json(_user_record(app, _account(app, request)))


@router.route({"GET"}, r"/v1/users/services", account_errors=True)
def services(app, request):
    return Response.json(_service_records(_account(app, request)))


@router.route({"POST"}, r"/v1/users/oauth/login", account_errors=True)
def oauth_login(app, request):
    body = _body(request)
    challenge = _text(body, "challenge", SIGNIN_MALFORMED)
    if not _HEX64.match(challenge):
        raise HttpError(400, "'challenge' must be 64 lower-case hex digits", SIGNIN_MALFORMED)
    pages = [_text(body, key, SIGNIN_MALFORMED)
             for key in ("login_success_redirect_uri", "signup_success_redirect_uri",
                         "failure_redirect_uri")]
    flow = body.get("preferred_flow")
    if flow not in ("login", "registration"):
        raise HttpError(400, "'preferred_flow' must be login or registration", SIGNIN_MALFORMED)
    attempt = uuidlib.uuid4().hex

    def work(execute):
        execute("INSERT INTO account_attempts(attempt, challenge) VALUES (?, ?)",
                (attempt, challenge))
        execute("INSERT INTO account_attempt_pages(attempt, flow, login_success, "
                "signup_success, failure) VALUES (?, ?, ?, ?, ?)", (attempt, flow, *pages))
    app.state.transaction(work)
    return Response.json({"redirect_uri": f"{app.origin}/signin?attempt={attempt}",
                          "attempt": attempt})


@router.route({"POST"}, r"/v1/users/oauth/logout", account_errors=True)
def oauth_logout(app, request):
    app.authenticate(request)
    token = request.header("Authorization")[len("Bearer token:"):]
    _revoke(app, token)
    return Response.json({})


@router.route({"GET"}, r"/v1/users/oauth/token", account_errors=True)
def oauth_token(app, request):
    """The query is form data, as a real service reads it (a literal "+" is a space)."""
    attempt = _text(request.params, "attempt", SIGNIN_MALFORMED)
    verifier = _text(request.params, "verifier", SIGNIN_MALFORMED)
    exchange = _text(request.params, "exchange_token", SIGNIN_MALFORMED)
    now = time.time()

    def work(execute):
        row = _one(execute, "SELECT challenge, number, exchange_token, completed_at, used "
                         "FROM account_attempts WHERE attempt = ?", (attempt,))
        if row is None:
            raise HttpError(400, "unknown sign-in attempt", SIGNIN_UNKNOWN_ATTEMPT)
        challenge, number, expected, completed_at, used = row
        if hashlib.sha256(verifier.encode()).hexdigest() != challenge:
            raise HttpError(400, "verifier does not match", SIGNIN_BAD_VERIFIER)
        if (expected is None or used or not secrets.compare_digest(expected, exchange)
                or now - completed_at > _EXCHANGE_LIFETIME):
            raise HttpError(400, "exchange token not valid", SIGNIN_BAD_EXCHANGE_TOKEN)
        execute("UPDATE account_attempts SET used = 1 WHERE attempt = ?", (attempt,))
        return _new_session(execute, number, now)
    return Response.json(app.state.transaction(work))


def _revoke(app, access_token, with_renew_token=True):
    """Ends the access token and, unless told otherwise, the renew tokens issued with it."""
    def work(execute):
        execute("DELETE FROM tokens WHERE token = ?", (access_token,))
        if with_renew_token:
            execute("UPDATE account_sessions SET used = 1 WHERE access_token = ?",
                    (access_token,))
    app.state.transaction(work)


# Test control.

def _seeded_number(body):
    number = body.get("user_id")
    if number is not None and (not isinstance(number, int) or isinstance(number, bool)
                               or not 1 <= number < 2 ** 63):
        raise HttpError(400, "'user_id' must be a positive 64-bit number")
    return number


def _seeded_salt(body):
    salt = body.get("salt")
    if salt is None:
        return base64.b64encode(secrets.token_bytes(16)).decode()
    try:
        raw = base64.b64decode(salt, validate=True) if isinstance(salt, str) else b""
    except ValueError:
        raw = b""
    if len(raw) != 16:
        raise HttpError(400, "'salt' must be Base64 of 16 bytes")
    return salt


def _optional_of(body, key, kind):
    value = body.get(key)
    if value is not None and (not isinstance(value, kind) or isinstance(value, bool)):
        raise HttpError(400, f"'{key}' has the wrong type")
    return value


@router.route({"POST"}, r"/_emulator/accounts")
def seed_account(app, request):
    """Creates or updates an account: {"email", optional "user_id" (its number), "uuid",
    "salt" (Base64 of 16 bytes), "verified" (default true), "cloud_uri", "test_group", the
    organisation records under their User keys, "services" (entries laid over the default
    service)}. An account is found by its number, else by its e-mail address. Answers its
    number, uuid, e-mail and a new token pair."""
    body = _body(request)
    email = body.get("email")
    if not isinstance(email, str) or not email:
        raise HttpError(400, "'email' must be a non-empty string")
    number = _seeded_number(body)
    uuid_text = _optional_of(body, "uuid", str)
    verified = body.get("verified", True)
    if not isinstance(verified, bool):
        raise HttpError(400, "'verified' must be a Boolean")
    cloud_uri = _optional_of(body, "cloud_uri", str)
    test_group = _optional_of(body, "test_group", int)
    services = body.get("services")
    if services is not None and (not isinstance(services, list)
                                 or not all(isinstance(s, dict) for s in services)):
        raise HttpError(400, "'services' must be a list of objects")
    organization = {k: body[k] for k in _ORGANIZATION_KEYS if body.get(k) is not None}
    salt = _seeded_salt(body)
    now = time.time()

    def work(execute):
        nonlocal number
        if number is None:
            row = _one(execute, "SELECT a.number FROM accounts a JOIN users u ON u.id = a.user_id "
                             "WHERE u.email = ?", (email,))
            if row is not None:
                number = row[0]
            else:
                top = _one(execute, "SELECT MAX(number) FROM accounts")[0]
                number = max(_FIRST_NUMBER, (top or 0) + 1)
        user_id = str(number)
        existing = _one(execute, "SELECT uuid, created_at FROM accounts WHERE number = ?",
                              (number,))
        account_uuid = uuid_text or (existing[0] if existing else str(uuidlib.uuid4()))
        execute("INSERT INTO users(id, email, created_at) VALUES (?, ?, ?) "
                   "ON CONFLICT(id) DO UPDATE SET email = excluded.email",
                   (user_id, email, now))
        values = (account_uuid, salt, int(verified), cloud_uri, test_group,
                  json.dumps(organization) if organization else None,
                  json.dumps(services) if services is not None else None, _date(now))
        if existing:
            execute("UPDATE accounts SET uuid = ?, salt = ?, verified = ?, cloud_uri = ?, "
                       "test_group = ?, organization = ?, services = ?, updated_at = ? "
                       "WHERE number = ?", values + (number,))
        else:
            execute("INSERT INTO accounts(uuid, salt, verified, cloud_uri, test_group, "
                       "organization, services, updated_at, number, user_id, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       values + (number, user_id, _date(now)))
        session = _new_session(execute, number, now)
        return {"user_id": number, "uuid": account_uuid, "email": email,
                "token": session["token"], "renew_token": session["renew_token"]}
    try:
        return Response.json(app.state.transaction(work), 201)
    except sqlite3.IntegrityError:  # a uuid that another account holds
        raise HttpError(409, "the uuid belongs to another account")


@router.route({"POST"}, r"/_emulator/accounts/sessions")
def seed_session(app, request):
    """Another token pair of the account {"user_id"}."""
    number = _seeded_number(_body(request))
    now = time.time()

    def work(execute):
        if number is None or _one(execute, "SELECT 1 FROM accounts WHERE number = ?",
                                        (number,)) is None:
            raise HttpError(404, "no such account")
        session = _new_session(execute, number, now)
        return {"user_id": number, "token": session["token"],
                "renew_token": session["renew_token"]}
    return Response.json(app.state.transaction(work), 201)


@router.route({"GET"}, r"/_emulator/accounts/([0-9]{1,19})")
def read_account(app, request):
    """The account's User record and services as the service would answer them."""
    rows = app.state.query("SELECT user_id FROM accounts WHERE number = ?",
                           (int(request.match.group(1)),))
    if not rows:
        raise HttpError(404, "no such account")
    account = _account_row(app, rows[0][0])
    return Response.json({"user": _user_record(app, account),
                          "services": _service_records(account)})


def _account_row(app, user_id):
    rows = app.state.query(
        "SELECT a.number, u.email, a.uuid, a.salt, a.verified, a.cloud_uri, a.test_group, "
        "a.organization, a.services, a.created_at, a.updated_at FROM accounts a "
        "JOIN users u ON u.id = a.user_id WHERE a.user_id = ?", (user_id,))
    keys = ("number", "email", "uuid", "salt", "verified", "cloud_uri", "test_group",
            "organization", "services", "created_at", "updated_at")
    return dict(zip(keys, rows[0])) if rows else None


@router.route({"POST"}, r"/_emulator/accounts/tokens/revoke")
def revoke_token(app, request):
    """Ends an access token {"token"} as its expiry would: its renew token still works."""
    _revoke(app, _text(_body(request), "token", None), with_renew_token=False)
    return Response(204)


@router.route({"POST"}, r"/_emulator/accounts/renew-tokens/expire")
def expire_renew_token(app, request):
    """Lets a renew token {"renew_token"} expire now."""
    renew_token = _text(_body(request), "renew_token", None)
    app.state.query("UPDATE account_sessions SET renew_expires = ? WHERE renew_token = ?",
                    (time.time() - 1, renew_token))
    return Response(204)


@router.route({"POST"}, r"/_emulator/accounts/oauth/complete")
def complete_attempt(app, request):
    """Completes a sign-in attempt {"attempt", "user_id"} as the sign-in page does; answers
    {"exchange_token"}."""
    body = _body(request)
    exchange = complete(app, _text(body, "attempt", None), _seeded_number(body))
    return Response.json({"exchange_token": exchange})


# What the web site (site.py) shares of the accounts and attempts.

def open_attempt(app, attempt):
    """The pages of an attempt that has not been exchanged: {"flow", "login_success",
    "signup_success", "failure"}, or None."""
    rows = app.state.query(
        "SELECT p.flow, p.login_success, p.signup_success, p.failure FROM account_attempts a "
        "JOIN account_attempt_pages p ON p.attempt = a.attempt WHERE a.attempt = ? AND a.used = 0",
        (attempt,))
    return dict(zip(("flow", "login_success", "signup_success", "failure"), rows[0])) \
        if rows else None


def account_number(app, email):
    rows = app.state.query("SELECT a.number FROM accounts a JOIN users u ON u.id = a.user_id "
                           "WHERE u.email = ?", (email,))
    return rows[0][0] if rows else None


def create_account(app, email):
    """A new verified account without identity, as a sign-up makes it; None when the address
    is taken."""
    now = time.time()

    def work(execute):
        if _one(execute, "SELECT 1 FROM users WHERE email = ?", (email,)) is not None:
            return None
        top = _one(execute, "SELECT MAX(number) FROM accounts")[0]
        number = max(_FIRST_NUMBER, (top or 0) + 1)
        execute("INSERT INTO users(id, email, created_at) VALUES (?, ?, ?)",
                (str(number), email, now))
        execute("INSERT INTO accounts(number, user_id, uuid, salt, verified, created_at, "
                "updated_at) VALUES (?, ?, ?, ?, 1, ?, ?)",
                (number, str(number), str(uuidlib.uuid4()), _seeded_salt({}), _date(now),
                 _date(now)))
        return number
    return app.state.transaction(work)


def set_services(app, number, entries):
    """Replaces the account's services by `entries` (each laid over the default service, as
    the seeding takes them); False when there is no such account."""
    now = time.time()

    def work(execute):
        if _one(execute, "SELECT 1 FROM accounts WHERE number = ?", (number,)) is None:
            return False
        execute("UPDATE accounts SET services = ?, updated_at = ? WHERE number = ?",
                (json.dumps(entries), _date(now), number))
        return True
    return app.state.transaction(work)


def service_date(seconds):
    """A point in time in the account service's date form."""
    return _date(seconds)


def complete(app, attempt, number):
    """Hands the open attempt to the account: its exchange token (single use, 10 minutes)."""
    exchange = secrets.token_urlsafe(24)

    def work(execute):
        if number is None or _one(execute, "SELECT 1 FROM accounts WHERE number = ?",
                                        (number,)) is None:
            raise HttpError(404, "no such account")
        if _one(execute, "SELECT 1 FROM account_attempts WHERE attempt = ? AND used = 0",
                      (attempt,)) is None:
            raise HttpError(404, "no such open attempt")
        execute("UPDATE account_attempts SET number = ?, exchange_token = ?, "
                   "completed_at = ? WHERE attempt = ?", (number, exchange, time.time(), attempt))
    app.state.transaction(work)
    return exchange

