"""The account service's identities and vaults items (/v2/users/identities/items).

A user (an access token's owner) holds one identity: an id, a key id and an Ed25519 public key,
and for business users an organisation with its root-folder keys. Tests seed both through
/_emulator/vaults/identities. Items are stored as the client sent them; the service checks
every signature it is sent against the keys it knows, and who may read or write which item.

Choices where the client's contract leaves the service open:
- The application's listing (query parameters, no body) answers every match at once, leaves
  out deleted items unless "with_deleted" and secret members unless "with_secrets", and adds a
  removed-share element for each grant of the caller that shares.py took away.
- The core's listings (a JSON body) are pages of 100 items (a test may seed a user's page size), oldest item first;
  "pages" is the number of pages, 0 for an empty listing, and "page" echoes the page asked for.
- A value version is the UTC time text with microseconds of the write, unique per item; so are
  an item's own "updated_at", "deleted_at" and "last_used_at" (_now()).
- An item key's "updated_at" is the service's time stamp, "yyyy-MM-dd HH:mm:ss" in UTC, as the
  application reads it (_stamp()); a test may shift the stamps written for one user's requests
  with /_emulator/clock/<user number> (signature freshness keeps the real clock).
- 403 for a listing of another identity, for writes to an item the caller holds no key of
  or holds only a read-only key of; 404 for an unknown item; 409 for a stale value version;
  400 for a malformed body or a signature that does not verify.
- A tree item filed in a folder item makes that folder a cloud locker of its creator, for the
  cloud-storage side. The core's listing of items also shows such a tree item to every holder
  of the folder's key (it is keyed with the folder's key pair), with a null "item_key".
Fault rules (/_emulator/faults) may override a listing's "page" and "pages", or answer it with
a "raw_body" that is not JSON.
"""

import base64
import datetime
import json
import urllib.parse

from nacl.exceptions import BadSignatureError
from nacl.signing import VerifyKey

from .app import router
from .server import HttpError, Response
from .state import register_schema

_PATH = r"/v2/users/identities/items"
_TYPES = ("item", "folder", "option")
_ROLES = ("owner", "user", "readonly")
_DEFAULT_PAGE_SIZE = 100
# The numeric user id: the account's number (accounts.py), else, for users made only through
# /_emulator/tokens, the identity's row id.
_NUMBER = "COALESCE((SELECT a.number FROM accounts a WHERE a.user_id = v.user_id), v.rowid)"

_SCHEMA = """
CREATE TABLE IF NOT EXISTS vaults_clock_offsets (
    number         TEXT PRIMARY KEY,
    offset_seconds REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS vaults_identities (
    user_id         TEXT PRIMARY KEY,
    identity_id     TEXT NOT NULL UNIQUE,
    identity_key_id TEXT NOT NULL UNIQUE,
    public_key      TEXT NOT NULL,
    organization    TEXT,
    page_size       INTEGER NOT NULL DEFAULT 100
);
CREATE TABLE IF NOT EXISTS vaults_items (
    seq        INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id    TEXT NOT NULL UNIQUE,
    type       TEXT NOT NULL,
    owner      TEXT NOT NULL,
    doc        TEXT NOT NULL,
    deleted_at TEXT
);
CREATE TABLE IF NOT EXISTS vaults_keys (
    item_id         TEXT NOT NULL,
    identity_key_id TEXT NOT NULL,
    doc             TEXT NOT NULL,
    PRIMARY KEY (item_id, identity_key_id)
);
CREATE TABLE IF NOT EXISTS vaults_pending (
    seq             INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id         TEXT NOT NULL,
    email           TEXT NOT NULL,
    doc             TEXT NOT NULL,
    created_at      TEXT NOT NULL,
    deleted_at      TEXT
);
CREATE TABLE IF NOT EXISTS vaults_removed_shares (
    seq             INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id         TEXT NOT NULL,
    identity_key_id TEXT NOT NULL,
    removed_at      TEXT NOT NULL
);
"""
register_schema(_SCHEMA)

# Members of a created item that the service keeps as sent.
_ITEM_MEMBERS = ("item_id", "value", "value_version", "encrypted_value_key", "type", "public_key",
                 "value_signature", "editor_signature", "dek_info", "version", "secret",
                 "secret_version", "encrypted_secret_key", "secret_public_key",
                 "secret_signature", "secret_editor_signature", "value_secret_signature",
                 "organization_key_uuid")
# And of an organisation root folder, whose organisation members are checked.
_ROOT_FOLDER_MEMBERS = ("organization_encrypted_item_private_key",
                        "organization_encrypted_secret_private_key", "organization_item_signature",
                        "organization_secret_signature", "organization_key")
# The organisation's key entry of an organisation root folder, and its all-zero identity key id.
_ORGANIZATION_KEY_MEMBERS = {"identity_key_id", "encrypted_item_private_key", "item_signature",
                             "sharer_signature", "dek_info", "version",
                             "encrypted_secret_private_key", "item_secret_signature",
                             "secret_sharer_signature", "secret_signature", "folder_id"}
_NIL_KEY_ID = "00000000-0000-0000-0000-000000000000"
_KEY_MEMBERS = ("encrypted_item_private_key", "item_signature", "sharer_signature", "dek_info",
                "version", "folder_id", "encrypted_secret_private_key",
                "secret_sharer_signature", "secret_signature", "item_secret_signature")


def _db(app):
    return app.state.locked()


def _now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M:%S.%f")


def _stamp(db, number):
    """The service's time stamp of key entries and share records, whole seconds in UTC, moved by
    the offset a test set for the user (its number) whose request writes it."""
    row = db.execute("SELECT offset_seconds FROM vaults_clock_offsets WHERE number = ?",
                     (str(number),)).fetchone()
    moment = datetime.datetime.now(datetime.timezone.utc)
    if row is not None:
        moment += datetime.timedelta(seconds=row[0])
    return moment.strftime("%Y-%m-%d %H:%M:%S")


def _next_version(previous):
    """A time text later than `previous`, so every write gets its own value version."""
    now = _now()
    if previous is None:
        return now
    try:
        last = datetime.datetime.strptime(previous, "%Y-%m-%d %H:%M:%S.%f")
    except ValueError:
        # A version the client set at creation (its own local-time text): the first write
        # replaces it with the service's own.
        return now
    if now <= previous:
        now = (last + datetime.timedelta(microseconds=1)).strftime("%Y-%m-%d %H:%M:%S.%f")
    return now


def _text(obj, key, optional=False):
    value = obj.get(key)
    if value is None and optional:
        return None
    if not isinstance(value, str) or not value:
        raise HttpError(400, f"'{key}' must be a non-empty string")
    return value


def _b64(obj, key, size=None, optional=False):
    text = _text(obj, key, optional)
    if text is None:
        return None
    try:
        raw = base64.b64decode(text, validate=True)
    except ValueError:
        raise HttpError(400, f"'{key}' is not Base64")
    if base64.b64encode(raw).decode() != text or (size is not None and len(raw) != size):
        raise HttpError(400, f"'{key}' is not canonical Base64 of {size or 'some'} bytes")
    return raw


def _verify(public_key, text, signature, what):
    """Ed25519 over the Base64 text exactly as sent."""
    try:
        VerifyKey(public_key).verify(text.encode(), signature)
    except (BadSignatureError, ValueError):
        raise HttpError(400, f"{what} does not verify")


def _identity(app, request):
    user_id, email = app.authenticate(request)
    with _db(app) as db:
        row = db.execute("SELECT identity_id, identity_key_id, public_key, organization, "
                         f"page_size, {_NUMBER} FROM vaults_identities v "
                         "WHERE user_id = ?", (user_id,)).fetchone()
    if row is None:
        raise HttpError(403, "the user has no identity")
    return {"user_id": user_id, "email": email, "identity_id": row[0], "identity_key_id": row[1],
            "public_key": base64.b64decode(row[2]), "public_key_b64": row[2],
            "organization": json.loads(row[3]) if row[3] else None, "page_size": row[4],
            "number": row[5]}


def _identity_by_key_id(db, key_id):
    row = db.execute(f"SELECT v.user_id, u.email, v.public_key, {_NUMBER} FROM vaults_identities v "
                     "JOIN users u ON u.id = v.user_id WHERE v.identity_key_id = ?",
                     (key_id,)).fetchone()
    return None if row is None else {"user_id": row[0], "email": row[1], "public_key": row[2],
                                     "number": row[3]}


def _one(body):
    if not isinstance(body, list) or len(body) != 1 or not isinstance(body[0], dict):
        raise HttpError(400, "expected a JSON array of one object")
    return body[0]


def _key_entry(db, key_id, sharer_key_id, fields, acls):
    """A key entry as listings show it: the grant as sent plus who holds and who gave it."""
    holder = _identity_by_key_id(db, key_id)
    sharer = _identity_by_key_id(db, sharer_key_id)
    entry = {"dek_info": "XChaCha20-Poly1305-IETF", "version": "1.2.0"}  # a grant's defaults
    entry.update({k: fields[k] for k in _KEY_MEMBERS if fields.get(k) is not None})
    entry.update({
        "email": holder["email"], "identity_key_id": key_id, "public_key": holder["public_key"],
        "user_id": holder["number"], "sharer_email": sharer["email"],
        "sharer_identity_key_id": sharer_key_id, "sharer_user_id": sharer["number"],
        "status": "accepted", "updated_at": _stamp(db, sharer["number"]), "item_acls": acls,
    })
    return entry


def _check_created(identity, item):
    public_key = _b64(item, "public_key", 32)
    _b64(item, "encrypted_value_key")
    value = _text(item, "value")
    _verify(public_key, value, _b64(item, "value_signature", 64), "value_signature")
    _verify(identity["public_key"], value, _b64(item, "editor_signature", 64), "editor_signature")
    if item.get("type") not in _TYPES:
        raise HttpError(400, "'type' must be item, folder or option")
    key = item.get("item_key")
    if not isinstance(key, dict):
        raise HttpError(400, "'item_key' must be an object")
    if key.get("identity_key_id") != identity["identity_key_id"]:
        raise HttpError(403, "an item key for another identity")
    sealed = _text(key, "encrypted_item_private_key")
    _verify(public_key, sealed, _b64(key, "item_signature", 64), "item_signature")
    _verify(identity["public_key"], sealed, _b64(key, "sharer_signature", 64), "sharer_signature")
    secret = _text(item, "secret", optional=True)
    if secret is not None:
        secret_key = _b64(item, "secret_public_key", 32)
        _verify(secret_key, secret, _b64(item, "secret_signature", 64), "secret_signature")
        _verify(identity["public_key"], secret, _b64(item, "secret_editor_signature", 64),
                "secret_editor_signature")
        _verify(public_key, secret, _b64(item, "value_secret_signature", 64),
                "value_secret_signature")
    if (identity["organization"] is None) != (item.get("organization_key_uuid") is None):
        raise HttpError(400, "organisation keys must come exactly with a business identity")
    if _is_root_folder(identity, item):
        _check_root_folder(identity, item)


def _is_root_folder(identity, item):
    """The first folder item of a member who joined by an invitation: its root folder."""
    organization = identity["organization"] or {}
    return (item["type"] == "folder" and "vault_item_id" in organization
            and organization.get("root_folder_id") is None)


def _check_root_folder(identity, item):
    """The root folder of a member who joined by an invitation: sealed to the organisation key
    it names, both sealed keys signed by the identity, and the organisation's entry pointing at
    the organisation's vault under the all-zero identity key id. The service cannot open the
    sealed keys; tests do, with the organisation's private keys."""
    organization = identity["organization"]
    if item.get("organization_key_uuid") != organization["organization_key_id"]:
        raise HttpError(400, "'organization_key_uuid' is not the organisation key's")
    for sealed, signature in (
            ("organization_encrypted_item_private_key", "organization_item_signature"),
            ("organization_encrypted_secret_private_key", "organization_secret_signature")):
        _verify(identity["public_key"], _text(item, sealed), _b64(item, signature, 64),
                signature)
    key = item.get("organization_key")
    if (not isinstance(key, dict) or set(key) != _ORGANIZATION_KEY_MEMBERS
            or not all(isinstance(v, str) for v in key.values())):
        raise HttpError(400, "'organization_key' must hold exactly its eleven texts")
    if key["identity_key_id"] != _NIL_KEY_ID or key["folder_id"] != organization["vault_item_id"]:
        raise HttpError(400, "'organization_key' must name the nil key id and the vault")


def _create(app, request, identity):
    item = _one(request.json())
    _check_created(identity, item)
    item_id = _text(item, "item_id")
    folder_id = item["item_key"].get("folder_id")
    now = _now()
    members = _ITEM_MEMBERS + (_ROOT_FOLDER_MEMBERS if _is_root_folder(identity, item) else ())
    doc = {k: item[k] for k in members if item.get(k) is not None}
    doc.update({"updated_at": now, "last_used_at": now,
                "editor_identity_key_id": identity["identity_key_id"]})
    with _db(app) as db:
        if db.execute("SELECT 1 FROM vaults_items WHERE item_id = ?", (item_id,)).fetchone():
            raise HttpError(409, "an item with this id exists")
        if folder_id is not None:
            folder = db.execute("SELECT type FROM vaults_items WHERE item_id = ? AND "
                                "deleted_at IS NULL", (folder_id,)).fetchone()
            if folder is None and folder_id != (identity["organization"] or {}).get(
                    "root_folder_id"):
                raise HttpError(404, "no such folder")
        key_id = identity["identity_key_id"]
        entry = _key_entry(db, key_id, key_id, item["item_key"], ["owner"])
        db.execute("BEGIN")
        try:
            db.execute("INSERT INTO vaults_items(item_id, type, owner, doc) VALUES (?, ?, ?, ?)",
                       (item_id, item["type"], key_id, json.dumps(doc)))
            db.execute("INSERT INTO vaults_keys(item_id, identity_key_id, doc) VALUES (?, ?, ?)",
                       (item_id, key_id, json.dumps(entry)))
            if _is_root_folder(identity, item):
                business = dict(identity["organization"], root_folder_id=item_id)
                db.execute("UPDATE vaults_identities SET organization = ? WHERE user_id = ?",
                           (json.dumps(business), identity["user_id"]))
            if folder_id is not None and item["type"] == "item":
                # A folder that gets a tree item is a cloud locker of its creator: the
                # cloud-storage side now serves its objects to that user.
                db.execute("INSERT INTO cs_lockers(locker_id, user_id) VALUES (?, ?) "
                           "ON CONFLICT(locker_id) DO NOTHING", (folder_id, identity["user_id"]))
            db.execute("COMMIT")
        except Exception:
            db.execute("ROLLBACK")
            raise
    return Response.json({"item_versions": [{"item_id": item_id, "value_version":
                                             doc.get("value_version", now),
                                             "secret_version": doc.get("secret_version", now)}]},
                         201)


def _write(app, request, identity, deleting):
    change = _one(request.json())
    item_id = _text(change, "item_id")
    if change.get("identity_key_id") != identity["identity_key_id"]:
        raise HttpError(403, "a change signed for another identity")
    value = _text(change, "value")
    with _db(app) as db:
        row = db.execute("SELECT doc FROM vaults_items WHERE item_id = ? AND deleted_at IS NULL",
                         (item_id,)).fetchone()
        if row is None:
            raise HttpError(404, "no such item")
        key = db.execute("SELECT doc FROM vaults_keys WHERE item_id = ? AND identity_key_id = ?",
                         (item_id, identity["identity_key_id"])).fetchone()
        if key is None or json.loads(key[0])["item_acls"][:1] == ["readonly"]:
            raise HttpError(403, "no write access to this item")
        doc = json.loads(row[0])
        public_key = base64.b64decode(doc["public_key"])
        _verify(public_key, value, _b64(change, "value_signature", 64), "value_signature")
        _verify(identity["public_key"], value, _b64(change, "editor_signature", 64),
                "editor_signature")
        now = _now()
        if deleting:
            db.execute("UPDATE vaults_items SET deleted_at = ? WHERE item_id = ?", (now, item_id))
        else:
            if change.get("value_version") != doc.get("value_version"):
                raise HttpError(409, "stale value_version")
            doc.update({"value": value, "value_signature": change["value_signature"],
                        "editor_signature": change["editor_signature"],
                        "value_version": _next_version(doc.get("value_version")),
                        "updated_at": now, "editor_identity_key_id": identity["identity_key_id"]})
            if isinstance(change.get("version"), str):
                doc["version"] = change["version"]
            db.execute("UPDATE vaults_items SET doc = ? WHERE item_id = ?",
                       (json.dumps(doc), item_id))
    return Response.json({"item_versions": [{"item_id": item_id,
                                             "value_version": doc.get("value_version", now),
                                             "secret_version": doc.get("secret_version", now)}]})


_SECRET_MEMBERS = ("secret", "secret_version", "encrypted_secret_key", "secret_public_key",
                   "secret_signature", "secret_editor_signature", "value_secret_signature")


def _flag(request, name):
    """A query flag: "true"/"1" or "false"/"0"; absent is false."""
    text = request.params.get(name)
    if text is None or text in ("false", "0"):
        return False
    if text in ("true", "1"):
        return True
    raise HttpError(400, f"'{name}' must be true, false, 1 or 0")


def query_list(request, name):
    """Every value of a repeated "name[]" query key (request.params keeps only the last)."""
    values = urllib.parse.parse_qs(request.query, keep_blank_values=True)
    return values.get(name + "[]", []) + values.get(name, [])


def _query_list_items(app, request, identity):
    """The application's form: query parameters, no body, one answer with every match."""
    if request.params.get("identity_id") != identity["identity_id"]:
        raise HttpError(403, "a listing of another identity")
    types = query_list(request, "type")
    if not types or any(t not in ("folder", "option") for t in types):
        raise HttpError(400, "'type[]' must name folder and/or option")
    with_deleted, with_secrets = _flag(request, "with_deleted"), _flag(request, "with_secrets")
    key_id = identity["identity_key_id"]
    marks = ",".join("?" * len(types))
    with _db(app) as db:
        rows = db.execute(
            "SELECT i.item_id, i.doc, k.doc, i.deleted_at FROM vaults_items i JOIN vaults_keys k "
            "ON k.item_id = i.item_id AND k.identity_key_id = ? WHERE "
            f"(? OR i.deleted_at IS NULL) AND i.type IN ({marks}) ORDER BY i.seq",
            [key_id, int(with_deleted)] + types).fetchall()
        items = []
        for item_id, doc, own, deleted_at in rows:
            item = json.loads(doc)
            if not with_secrets:
                for member in _SECRET_MEMBERS:
                    item.pop(member, None)
            if deleted_at is not None:
                item["deleted_at"] = deleted_at
                # The application tells a deleted item by "item_deleted_at" (its deletion time);
                # without it a locker deleted elsewhere would never be deleted on other computers.
                item["item_deleted_at"] = deleted_at
            item["item_key"] = json.loads(own)
            # The other holders only: the caller's own entry is "item_key".
            item["keys"] = [json.loads(k) for (k,) in db.execute(
                "SELECT doc FROM vaults_keys WHERE item_id = ? AND identity_key_id != ? "
                "ORDER BY rowid", (item_id, key_id))]
            item["pending_shares"] = _pending_of(db, item_id)
            items.append(item)
        # A grant of the caller that a share change took away shows as a removed-share element.
        for item_id, item_type, removed_at, item_deleted in db.execute(
                "SELECT r.item_id, i.type, r.removed_at, i.deleted_at FROM vaults_removed_shares r "
                "JOIN vaults_items i ON i.item_id = r.item_id WHERE r.identity_key_id = ? AND "
                f"i.type IN ({marks}) ORDER BY r.seq", [key_id] + types).fetchall():
            removed = {"item_id": item_id, "type": item_type, "updated_at": removed_at,
                       "identity_key_item_deleted_at": removed_at}
            if item_deleted is not None:
                removed["item_deleted_at"] = item_deleted
            items.append(removed)
    return Response.json({"items": items})


def _filed_in_held_folders(db, key_id):
    """Items of type item that their owner filed in a folder the caller holds a key of, and of
    which the caller holds no key itself: a shared locker's tree item, keyed with the locker
    item's key pair, reaches every holder of the locker. Listed with a null "item_key"; their
    "keys" show the owner's entry with its "folder_id"."""
    return db.execute(
        "SELECT i.item_id, i.doc, NULL, i.seq FROM vaults_items i WHERE i.type = 'item' AND "
        "i.deleted_at IS NULL AND NOT EXISTS (SELECT 1 FROM vaults_keys m WHERE "
        "m.item_id = i.item_id AND m.identity_key_id = ?) AND EXISTS (SELECT 1 FROM vaults_keys o "
        "JOIN vaults_keys f ON f.item_id = json_extract(o.doc, '$.folder_id') AND "
        "f.identity_key_id = ? WHERE o.item_id = i.item_id AND o.identity_key_id = i.owner)",
        (key_id, key_id)).fetchall()


def _pending_of(db, item_id):
    """The item's open invitations (shares.py keeps them)."""
    return [json.loads(doc) for (doc,) in db.execute(
        "SELECT doc FROM vaults_pending WHERE item_id = ? AND deleted_at IS NULL ORDER BY seq",
        (item_id,))]


def _list(app, request, identity):
    if not request.body:
        return _query_list_items(app, request, identity)
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    if body.get("identity_id") != identity["identity_id"]:
        raise HttpError(403, "a listing of another identity")
    types = body.get("type")
    if not isinstance(types, list) or not types or any(t not in _TYPES for t in types):
        raise HttpError(400, "'type' must be a non-empty list of item types")
    page = body.get("page", 1)
    if not isinstance(page, int) or isinstance(page, bool) or page < 1:
        raise HttpError(400, "'page' must be a number from 1")
    size = identity["page_size"]
    key_id = identity["identity_key_id"]
    with _db(app) as db:
        rows = db.execute(
            "SELECT i.item_id, i.doc, k.doc, i.seq FROM vaults_items i JOIN vaults_keys k ON "
            "k.item_id = i.item_id AND k.identity_key_id = ? WHERE i.deleted_at IS NULL AND "
            f"i.type IN ({','.join('?' * len(types))}) ORDER BY i.seq",
            [key_id] + types).fetchall()
        if "item" in types:
            rows = sorted(rows + _filed_in_held_folders(db, key_id), key=lambda row: row[3])
        pages = (len(rows) + size - 1) // size
        items = []
        for item_id, doc, own, _ in rows[(page - 1) * size:page * size]:
            item = json.loads(doc)
            item["item_key"] = json.loads(own) if own is not None else None
            item["keys"] = [json.loads(k) for (k,) in db.execute(
                "SELECT doc FROM vaults_keys WHERE item_id = ? ORDER BY rowid", (item_id,))]
            item["pending_shares"] = _pending_of(db, item_id)
            items.append(item)
    if "raw_body" in request.overrides:  # a success whose body is not JSON
        return Response(200, request.overrides["raw_body"], content_type="text/plain")
    answer = {"items": items, "page": page, "pages": pages}
    # A fault rule may answer another page number or page count.
    answer.update({k: request.overrides[k] for k in ("page", "pages") if k in request.overrides})
    return Response.json(answer)


@router.route({"GET", "POST", "PUT", "DELETE"}, _PATH, account_errors=True)
def items(app, request):
    identity = _identity(app, request)
    if request.method == "GET":
        return _list(app, request, identity)
    if request.method == "POST":
        return _create(app, request, identity)
    return _write(app, request, identity, request.method == "DELETE")


def account_uuid(db, user_id):
    """The account's uuid, which is also its identity's id; the user id for token-only users."""
    row = db.execute("SELECT uuid FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
    return row[0] if row else user_id


def know_identity(db, user_id, identity_id, key_id, public_key, organization=None):
    """Makes an identity created or seeded elsewhere (identities.py) the items' identity."""
    db.execute(
        "INSERT INTO vaults_identities(user_id, identity_id, identity_key_id, public_key, "
        "organization) VALUES (?, ?, ?, ?, ?) ON CONFLICT(user_id) DO UPDATE SET "
        "identity_id = excluded.identity_id, identity_key_id = excluded.identity_key_id, "
        "public_key = excluded.public_key, "
        "organization = COALESCE(excluded.organization, vaults_identities.organization)",
        (user_id, identity_id, key_id, public_key,
         json.dumps(organization) if organization else None))


# Test control.

@router.route({"POST"}, r"/_emulator/vaults/identities")
def seed_identity(app, request):
    """{"user_id", optional "identity_id" (the account's uuid by default), "identity_key_id",
    "public_key" (Base64 of 32 bytes),
    optional "organization": {"organization_key_id", "root_folder_id", ... public keys},
    optional "page_size"}. The user must hold a token already."""
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    user_id = _text(body, "user_id")
    _b64(body, "public_key", 32)
    organization = body.get("organization")
    if organization is not None and not isinstance(organization, dict):
        raise HttpError(400, "'organization' must be an object")
    page_size = body.get("page_size", _DEFAULT_PAGE_SIZE)
    if not isinstance(page_size, int) or page_size < 1:
        raise HttpError(400, "'page_size' must be a positive number")
    with _db(app) as db:
        if db.execute("SELECT 1 FROM users WHERE id = ?", (user_id,)).fetchone() is None:
            raise HttpError(404, "no such user")
        db.execute(
            "INSERT INTO vaults_identities(user_id, identity_id, identity_key_id, public_key, "
            "organization, page_size) VALUES (?, ?, ?, ?, ?, ?) "
            "ON CONFLICT(user_id) DO UPDATE SET identity_id = excluded.identity_id, "
            "identity_key_id = excluded.identity_key_id, public_key = excluded.public_key, "
            "organization = excluded.organization, page_size = excluded.page_size",
            (user_id, _text(body, "identity_id", optional=True) or account_uuid(db, user_id),
             _text(body, "identity_key_id"), body["public_key"],
             json.dumps(organization) if organization else None, page_size))
    return Response.json({"user_id": user_id}, 201)


@router.route({"POST"}, r"/_emulator/vaults/shares")
def seed_share(app, request):
    """Grants an item to another identity as its owner would: {"item_id", "identity_key_id"
    (the recipient), "sharer_identity_key_id", "encrypted_item_private_key", "item_signature",
    "sharer_signature", "acls", optional secret members}. The signatures are checked."""
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    item_id = _text(body, "item_id")
    acls = body.get("acls")
    if not isinstance(acls, list) or not acls or any(a not in _ROLES for a in acls):
        raise HttpError(400, "'acls' must be a non-empty list of roles")
    with _db(app) as db:
        row = db.execute("SELECT doc FROM vaults_items WHERE item_id = ? AND deleted_at IS NULL",
                         (item_id,)).fetchone()
        recipient = _identity_by_key_id(db, _text(body, "identity_key_id"))
        sharer = _identity_by_key_id(db, _text(body, "sharer_identity_key_id"))
        if row is None or recipient is None or sharer is None:
            raise HttpError(404, "no such item or identity")
        if db.execute("SELECT 1 FROM vaults_keys WHERE item_id = ? AND identity_key_id = ?",
                      (item_id, body["sharer_identity_key_id"])).fetchone() is None:
            raise HttpError(403, "the sharer holds no key of this item")
        sealed = _text(body, "encrypted_item_private_key")
        _verify(base64.b64decode(json.loads(row[0])["public_key"]), sealed,
                _b64(body, "item_signature", 64), "item_signature")
        _verify(base64.b64decode(sharer["public_key"]), sealed,
                _b64(body, "sharer_signature", 64), "sharer_signature")
        entry = _key_entry(db, body["identity_key_id"], body["sharer_identity_key_id"], body,
                           acls)
        db.execute("INSERT OR REPLACE INTO vaults_keys(item_id, identity_key_id, doc) "
                   "VALUES (?, ?, ?)", (item_id, body["identity_key_id"], json.dumps(entry)))
    return Response.json({"item_id": item_id}, 201)


@router.route({"POST"}, r"/_emulator/clock/([0-9]+)")
def set_clock_offset(app, request):
    """{"offset_seconds"}: the time stamps written for the requests of the user with this number
    (key entries, share records) are that far from the service's clock; 0 sets it back. Other
    users keep the real clock."""
    body = request.json()
    offset = body.get("offset_seconds") if isinstance(body, dict) else None
    if isinstance(offset, bool) or not isinstance(offset, (int, float)) or abs(offset) > 10**9:
        raise HttpError(400, "'offset_seconds' must be a number of seconds")
    number = request.match.group(1)
    with _db(app) as db:
        db.execute("INSERT INTO vaults_clock_offsets(number, offset_seconds) VALUES (?, ?) "
                   "ON CONFLICT(number) DO UPDATE SET offset_seconds = excluded.offset_seconds",
                   (number, float(offset)))
    return Response.json({"user_id": int(number), "offset_seconds": offset})
