"""The account service's identities, trust keys and legacy keychains.

An account holds at most one identity (its `CofferixIdentity`: "identity_id", the account's
uuid, and "keys", one key record) and any number of legacy keychain records. An identity created or seeded
here becomes the items' identity of vaults.py.

Choices where the client's contract leaves the service open:
- GET "/v2/users/identities" answers [] for an account without identity (not 404), so that the
  caller goes on to the legacy record.
- A create refuses another account's id with 403, a malformed or unverifiable body with 400 and
  a second identity with 409. An update of an account without identity is 404, a key id other
  than the stored one 409, an encrypted key without its verifying signature 400.
- The trust-key listing leaves out every address whose account has no identity (or that has no
  account): the caller learns who can be shared with from what comes back.
- A keychain guid that is unknown or another account's is 404 alike, so guids cannot be probed.
- An identity made for an address that holds open invitations tells each of their sharers
  ("item_share_new_pending", see shares.py).
"""

import base64
import json
import re
import sqlite3
import urllib.parse

from nacl.exceptions import BadSignatureError
from nacl.signing import VerifyKey

from .app import router
from .server import HttpError, Response
from .state import register_schema
from .vaults import account_uuid, know_identity, query_list

_DEK_INFO = "XChaCha20-Poly1305-IETF"
_UUID = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\Z")
_ENCRYPTED = (("encrypted_private_key", "private_signature"),
              ("encrypted_recovery_key", "recovery_signature"))

_SCHEMA = """
CREATE TABLE IF NOT EXISTS identity_records (
    user_id TEXT PRIMARY KEY REFERENCES users(id),
    doc     TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS identity_keychains (
    seq     INTEGER PRIMARY KEY AUTOINCREMENT,
    guid    TEXT NOT NULL UNIQUE,
    user_id TEXT NOT NULL REFERENCES users(id),
    active  INTEGER NOT NULL,
    doc     TEXT NOT NULL
);
"""
register_schema(_SCHEMA)


def _b64(value, size, what):
    try:
        raw = base64.b64decode(value, validate=True) if isinstance(value, str) else None
    except ValueError:
        raw = None
    if raw is None or len(raw) != size:
        raise HttpError(400, f"'{what}' must be Base64 of {size} bytes")
    return raw


def _verifies(public_key, text, signature):
    try:
        VerifyKey(public_key).verify(text.encode(), base64.b64decode(signature, validate=True))
        return True
    except (BadSignatureError, ValueError, TypeError):
        return False


def _check_signed(public_key, keys, member, signature_member):
    """An encrypted key is only taken with its signature over its Base64 text."""
    text = keys.get(member)
    if text is None:
        return
    if not isinstance(text, str) or not _verifies(public_key, text, keys.get(signature_member)):
        raise HttpError(400, f"'{signature_member}' does not verify '{member}'")


def _identity_doc(db, user_id):
    row = db.execute("SELECT doc FROM identity_records WHERE user_id = ?", (user_id,)).fetchone()
    return json.loads(row[0]) if row else None


def _check_new_keys(keys):
    if keys.get("dek_info") != _DEK_INFO:
        raise HttpError(400, f"'dek_info' must be {_DEK_INFO}")
    if not isinstance(keys.get("version"), str) or not keys["version"]:
        raise HttpError(400, "'version' must be a non-empty string")
    if not isinstance(keys.get("identity_key_id"), str) or not _UUID.match(keys["identity_key_id"]):
        raise HttpError(400, "'identity_key_id' must be a lower-case UUID")
    public_key = _b64(keys.get("public_key"), 32, "public_key")
    _b64(keys.get("salt"), 16, "salt")
    for member, signature in _ENCRYPTED:
        if not isinstance(keys.get(member), str):
            raise HttpError(400, f"'{member}' must be a string")
        _check_signed(public_key, keys, member, signature)


def _store(db, user_id, doc, organization=None):
    db.execute("INSERT INTO identity_records(user_id, doc) VALUES (?, ?) ON CONFLICT(user_id) "
               "DO UPDATE SET doc = excluded.doc", (user_id, json.dumps(doc)))
    keys = doc["keys"][0] if doc.get("keys") else None
    if keys is not None:
        know_identity(db, user_id, doc["identity_id"], keys["identity_key_id"], keys["public_key"],
                      organization)


@router.route({"GET", "POST", "PUT"}, r"/v2/users/identities", account_errors=True)
def identities(app, request):
    user_id, _ = app.authenticate(request)
    if request.method == "GET":
        with app.state.locked() as db:
            doc = _identity_doc(db, user_id)
        return Response.json([doc] if doc else [])
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    if request.method == "POST":
        return _create(app, user_id, body)
    return _update(app, user_id, body)


def _create(app, user_id, body):
    keys = body.get("keys")
    if not isinstance(keys, list) or len(keys) != 1 or not isinstance(keys[0], dict):
        raise HttpError(400, "'keys' must be a list of one key record")
    with app.state.locked() as db:
        if body.get("identity_id") != account_uuid(db, user_id):
            raise HttpError(403, "an identity of another account")
        _check_new_keys(keys[0])
        if _identity_doc(db, user_id) is not None:
            raise HttpError(409, "the account has an identity")
        doc = {"identity_id": body["identity_id"], "keys": [dict(keys[0])]}
        try:
            _store(db, user_id, doc)
        except sqlite3.IntegrityError:  # a key id another identity holds
            raise HttpError(409, "the identity key id is taken")
        email = db.execute("SELECT email FROM users WHERE id = ?", (user_id,)).fetchone()[0]
        invitations = [(sharer, item_id) for item_id, sharer, invited in db.execute(
            "SELECT item_id, sharer_user_id, email FROM share_records WHERE "
            "receiver_key_id IS NULL AND deleted_at IS NULL ORDER BY seq")
            if invited.casefold() == email.casefold()]
    # The sharers of the address's open invitations hear that it can now be given the item.
    from .shares import announce  # shares.py builds on this module
    announce(app, [(sharer, "item_share_new_pending", item_id, email)
                   for sharer, item_id in invitations])
    return Response.json(doc, 201)


def _update(app, user_id, body):
    changes = body.get("keys")
    if not isinstance(changes, list) or len(changes) != 1 or not isinstance(changes[0], dict):
        raise HttpError(400, "'keys' must be a list of one object")
    change = changes[0]
    with app.state.locked() as db:
        doc = _identity_doc(db, user_id)
        if doc is None or not doc.get("keys"):
            raise HttpError(404, "the account has no identity")
        if body.get("identity_id") != doc["identity_id"]:
            raise HttpError(403, "an identity of another account")
        stored = doc["keys"][0]
        if change.get("identity_key_id") != stored["identity_key_id"]:
            raise HttpError(409, "not the identity's key id")
        public_key = base64.b64decode(stored["public_key"])
        updated = dict(stored)
        for member, signature in _ENCRYPTED:
            if change.get(member) is not None:  # null leaves the stored value
                _check_signed(public_key, change, member, signature)
                updated[member], updated[signature] = change[member], change[signature]
            elif change.get(signature) is not None:
                raise HttpError(400, f"'{signature}' without '{member}'")
        doc["keys"][0] = updated
        _store(db, user_id, doc)
    return Response.json(doc)


def trust_keys_of(db, user_id, email):
    """The trust-key record of the account's identity, or None without one."""
    doc = _identity_doc(db, user_id)
    if doc and doc.get("keys"):
        keys = doc["keys"][0]
        record = {"public_key": keys["public_key"], "identity_key_id": keys["identity_key_id"],
                  "email": email, "version": keys.get("version", "1.2.0"),
                  "dek_info": keys.get("dek_info", _DEK_INFO)}
    else:
        row = db.execute("SELECT identity_key_id, public_key FROM vaults_identities "
                         "WHERE user_id = ?", (user_id,)).fetchone()
        if row is None:
            return None
        record = {"public_key": row[1], "identity_key_id": row[0], "email": email,
                  "version": "1.2.0", "dek_info": _DEK_INFO}
    root = _root_folder(db, user_id)
    if root is not None:
        record["root_folder"] = root
    return record


def _root_folder(db, user_id):
    """An organisation member's root folder: the stored item's keys, else the seeded ones."""
    row = db.execute("SELECT organization FROM vaults_identities WHERE user_id = ?",
                     (user_id,)).fetchone()
    organization = json.loads(row[0]) if row and row[0] else None
    if not organization or not organization.get("root_folder_id"):
        return None
    folder_id = organization["root_folder_id"]
    item = db.execute("SELECT doc FROM vaults_items WHERE item_id = ?", (folder_id,)).fetchone()
    doc = json.loads(item[0]) if item else {}
    public_key = doc.get("public_key", organization.get("root_folder_public_key"))
    secret_public_key = doc.get("secret_public_key",
                                organization.get("root_folder_secret_public_key"))
    if public_key is None or secret_public_key is None:
        return None
    return {"public_key": public_key, "item_id": folder_id, "secret_public_key": secret_public_key}


@router.route({"GET"}, r"/v2/users/identities/trust/keys", account_errors=True)
def trust_keys(app, request):
    app.authenticate(request)
    answer = []
    with app.state.locked() as db:
        for email in query_list(request, "emails"):
            row = db.execute("SELECT id, email FROM users WHERE lower(email) = lower(?)",
                             (email,)).fetchone()
            record = trust_keys_of(db, row[0], row[1]) if row else None
            if record is not None:
                answer.append(record)
    return Response.json(answer)


def _active_filter(request):
    """{"users_keychains.active": true} in bracket form: true when asked for active ones."""
    value = request.params.get("filters[users_keychains.active]")
    if value is None:
        return False
    if value in ("true", "1"):
        return True
    raise HttpError(400, "'filters[users_keychains.active]' must be true or 1")


@router.route({"GET"}, r"/v1/users/keychains", account_errors=True)
def keychains(app, request):
    user_id, _ = app.authenticate(request)
    only_active = _active_filter(request)
    with app.state.locked() as db:
        rows = db.execute("SELECT doc, active FROM identity_keychains WHERE user_id = ? "
                          "ORDER BY seq", (user_id,)).fetchall()
    return Response.json([json.loads(doc) for doc, active in rows if active or not only_active])


@router.route({"PATCH"}, r"/v1/users/keychains/([^/]+)", account_errors=True)
def patch_keychain(app, request):
    user_id, _ = app.authenticate(request)
    guid = urllib.parse.unquote(request.match.group(1))
    body = request.json()
    if (not isinstance(body, dict) or not isinstance(body.get("encrypted_private_key"), str)
            or not body["encrypted_private_key"]):
        raise HttpError(400, "'encrypted_private_key' must be a non-empty string")
    with app.state.locked() as db:
        row = db.execute("SELECT doc FROM identity_keychains WHERE guid = ? AND user_id = ?",
                         (guid, user_id)).fetchone()
        if row is None:
            raise HttpError(404, "no such keychain")
        doc = json.loads(row[0])
        doc["encrypted_private_key"] = body["encrypted_private_key"]
        db.execute("UPDATE identity_keychains SET doc = ? WHERE guid = ?", (json.dumps(doc), guid))
    return Response.json(doc)


# Test control.

def _user(db, body):
    user_id = body.get("user_id")
    if isinstance(user_id, int) and not isinstance(user_id, bool):
        user_id = str(user_id)
    if not isinstance(user_id, str) or db.execute("SELECT 1 FROM users WHERE id = ?",
                                                  (user_id,)).fetchone() is None:
        raise HttpError(404, "no such user")
    return user_id


@router.route({"POST"}, r"/_emulator/identities")
def seed_identity(app, request):
    """{"user_id", "identity": {"identity_id" (the account's uuid by default), "keys": [record] or []},
    optional "organization" (as vaults.py seeds it)}: the identity as the service holds it,
    with no checks, so that tests can seed what a client never could."""
    body = request.json()
    if not isinstance(body, dict) or not isinstance(body.get("identity"), dict):
        raise HttpError(400, "expected {\"user_id\", \"identity\"}")
    identity = dict(body["identity"])
    keys = identity.get("keys", [])
    if not isinstance(keys, list) or len(keys) > 1 or not all(isinstance(k, dict) for k in keys):
        raise HttpError(400, "'keys' must be a list of at most one object")
    if keys and not all(isinstance(keys[0].get(k), str)
                        for k in ("identity_key_id", "public_key")):
        raise HttpError(400, "a key record needs 'identity_key_id' and 'public_key'")
    with app.state.locked() as db:
        user_id = _user(db, body)
        identity.setdefault("identity_id", account_uuid(db, user_id))
        identity["keys"] = keys
        _store(db, user_id, identity, body.get("organization"))
    return Response.json(identity, 201)


@router.route({"POST"}, r"/_emulator/identities/keychains")
def seed_keychain(app, request):
    """{"user_id", "keychain": the record (its "guid" required, "active" true by default)}."""
    body = request.json()
    if not isinstance(body, dict) or not isinstance(body.get("keychain"), dict):
        raise HttpError(400, "expected {\"user_id\", \"keychain\"}")
    doc = dict(body["keychain"])
    doc.setdefault("active", True)
    if not isinstance(doc.get("guid"), str) or not doc["guid"] or not isinstance(
            doc["active"], bool):
        raise HttpError(400, "a keychain needs a 'guid' text and a Boolean 'active'")
    with app.state.locked() as db:
        user_id = _user(db, body)
        db.execute("INSERT INTO identity_keychains(guid, user_id, active, doc) VALUES (?, ?, ?, ?) "
                   "ON CONFLICT(guid) DO UPDATE SET user_id = excluded.user_id, "
                   "active = excluded.active, doc = excluded.doc",
                   (doc["guid"], user_id, int(doc["active"]), json.dumps(doc)))
    return Response.json(doc, 201)


@router.route({"GET"}, r"/_emulator/identities/([^/]+)")
def read_identity(app, request):
    """The user's identity (null without one) and keychain records."""
    with app.state.locked() as db:
        user_id = _user(db, {"user_id": request.match.group(1)})
        rows = db.execute("SELECT doc FROM identity_keychains WHERE user_id = ? ORDER BY seq",
                          (user_id,)).fetchall()
        return Response.json({"identity": _identity_doc(db, user_id),
                              "keychains": [json.loads(doc) for (doc,) in rows]})
