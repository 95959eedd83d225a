"""Organisations: their records, keys, members, invitations and settings, and the sorting of
e-mail addresses by kind of user.

An organisation has a uuid, a numeric id, its record (title, seats, ...), its key (two Ed25519
pairs and a vault and a group item), member accounts with their roles, invited addresses, its
settings record and its setting entries. Tests seed organisations and the addresses known to
another product of the maker. The user record of a member or an invitee carries what these
tables hold of it.

Choices where the client's contract leaves the service open:
- The settings read is refused with 400 for a timestamp (whole seconds) more than five minutes
  off or a signature that does not verify (over the timestamp text, "GET" and the path, with the
  caller's identity key), and with 403 for a caller outside the organisation.
- Every address asked about lands in exactly one list, the first that fits in the order of the
  answer's keys; addresses are compared without case.
- An organisation seeded without a record gets a plain one (a business of ten seats); ids of
  organisations, memberships, invitations and setting entries come from sequences of their own.
  A membership's "status" is "active" unless seeded; it carries "status_changed_at" (when it was
  seeded) and a null "last_activity_at". An invitation's "type" is "user" and its "creator_id" 0
  unless seeded.
- The member's "organization_key" seals the organisation's two private keys (the 64-byte
  Ed25519 secret keys) to the member's identity key, at each read; a member without an identity
  gets none. The client carries the key's three signatures as received, so their content is our
  choice: the organisation item key's signatures over the Base64 texts of "item_public_key"
  ("item_signature"), "secret_public_key" ("secret_signature") and the sealed item key
  ("item_secret_signature").
"""

import base64
import json
import time
import uuid as uuidlib

from nacl.exceptions import BadSignatureError, CryptoError
from nacl.public import PublicKey, SealedBox
from nacl.signing import SigningKey, VerifyKey

from .accounts import add_user_record_part, service_date
from .app import router
from .server import HttpError, Response
from .state import register_schema
from .vaults import query_list

SETTINGS_PATH = "/v1/ecp/settings"
_WINDOW_SECONDS = 5 * 60

_SCHEMA = """
CREATE TABLE IF NOT EXISTS ecp_organizations (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid       TEXT NOT NULL UNIQUE,
    settings   TEXT NOT NULL,
    record     TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ecp_keys (
    uuid               TEXT PRIMARY KEY REFERENCES ecp_organizations(uuid),
    key_uuid           TEXT NOT NULL UNIQUE,
    item_private_key   TEXT NOT NULL,
    secret_private_key TEXT NOT NULL,
    items              TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ecp_members (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid       TEXT NOT NULL REFERENCES ecp_organizations(uuid),
    user_id    TEXT NOT NULL UNIQUE REFERENCES users(id),
    role       TEXT NOT NULL,
    status     TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ecp_invites (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid       TEXT NOT NULL REFERENCES ecp_organizations(uuid),
    email      TEXT NOT NULL,
    type       TEXT NOT NULL,
    creator_id INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ecp_setting_entries (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    uuid       TEXT NOT NULL REFERENCES ecp_organizations(uuid),
    key        TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ecp_product_users (
    email TEXT PRIMARY KEY
);
"""
register_schema(_SCHEMA)


def _organization_of(db, user_id):
    row = db.execute("SELECT uuid FROM ecp_members WHERE user_id = ?", (user_id,)).fetchone()
    return row[0] if row else None


@router.route({"GET"}, SETTINGS_PATH, account_errors=True)
def settings(app, request):
    user_id, _ = app.authenticate(request)
    stamp = request.header("X-Authorization-Timestamp")
    signature = request.header("X-Authorization-Action-Signature")
    if stamp is None or not stamp.isdigit() or abs(int(stamp) - time.time()) > _WINDOW_SECONDS:
        raise HttpError(400, "X-Authorization-Timestamp must be seconds within five minutes")
    with app.state.locked() as db:
        row = db.execute("SELECT public_key FROM vaults_identities WHERE user_id = ?",
                         (user_id,)).fetchone()
        if row is None:
            raise HttpError(403, "the user has no identity")
        try:
            VerifyKey(base64.b64decode(row[0])).verify(
                (stamp + "GET" + SETTINGS_PATH).encode(),
                base64.b64decode(signature or "", validate=True))
        except (BadSignatureError, ValueError):
            raise HttpError(400, "X-Authorization-Action-Signature does not verify")
        uuid = request.params.get("organization_uuid")
        if uuid is None or _organization_of(db, user_id) != uuid:
            raise HttpError(403, "not a member of this organisation")
        settings_doc = db.execute("SELECT settings FROM ecp_organizations WHERE uuid = ?",
                                  (uuid,)).fetchone()[0]
    return Response.json(json.loads(settings_doc))


def _kinds(db, email):
    """What the service knows of an address: its account's organisation and invitations."""
    user = db.execute("SELECT id FROM users WHERE lower(email) = lower(?)", (email,)).fetchone()
    account = user and db.execute("SELECT 1 FROM accounts WHERE user_id = ?",
                                  (user[0],)).fetchone()
    member_of = _organization_of(db, user[0]) if account else None
    invited_to = [u for (u,) in db.execute(
        "SELECT uuid FROM ecp_invites WHERE lower(email) = lower(?)", (email,))]
    product = db.execute("SELECT 1 FROM ecp_product_users WHERE email = lower(?)",
                         (email,)).fetchone() is not None
    return bool(account), member_of, invited_to, product


@router.route({"GET"}, r"/v1/users/validate-emails", account_errors=True)
def validate_emails(app, request):
    app.authenticate(request)
    answer = {"emails_b2b": [], "emails_b2c": [], "emails_vexo_account_users": [],
              "emails_non_users": []}
    with app.state.locked() as db:
        for email in query_list(request, "emails"):
            account, member_of, _, product = _kinds(db, email)
            key = ("emails_b2b" if member_of else "emails_b2c" if account
                   else "emails_vexo_account_users" if product else "emails_non_users")
            answer[key].append(email)
    return Response.json(answer)


@router.route({"POST"}, r"/v1/ecp/users/validate", account_errors=True)
def validate_members(app, request):
    user_id, _ = app.authenticate(request)
    body = request.json()
    if not isinstance(body, dict) or not isinstance(body.get("emails"), list) or not all(
            isinstance(e, str) for e in body["emails"]):
        raise HttpError(400, "expected {\"organization_uuid\", \"emails\": [texts]}")
    uuid = body.get("organization_uuid")
    keys = ("emails_belong_to_organization", "emails_invited_to_organization",
            "emails_belong_to_other_organization", "emails_invited_to_other_organizations",
            "emails_b2c", "emails_vexo_account_users", "emails_non_users")
    answer = {k: [] for k in keys}
    with app.state.locked() as db:
        if not isinstance(uuid, str) or _organization_of(db, user_id) != uuid:
            raise HttpError(403, "not a member of this organisation")
        for email in body["emails"]:
            account, member_of, invited_to, product = _kinds(db, email)
            if member_of == uuid:
                key = keys[0]
            elif uuid in invited_to:
                key = keys[1]
            elif member_of:
                key = keys[2]
            elif invited_to:
                key = keys[3]
            else:
                key = keys[4] if account else keys[5] if product else keys[6]
            answer[key].append(email)
    return Response.json(answer)


def _make_business(execute, uuid, user_id):
    """The member's identity, if it has one, becomes a business identity of the organisation
    key: its next folder item is its root folder, checked against that key."""
    key_uuid, item_private, secret_private, items = execute(
        "SELECT key_uuid, item_private_key, secret_private_key, items FROM ecp_keys "
        "WHERE uuid = ?", (uuid,))[0]
    vault = next(i["item_id"] for i in json.loads(items) if i["item_type"] == "vaults")
    business = {"organization_key_id": key_uuid, "root_folder_id": None,
                "item_public_key": _b64(bytes(_private_key(item_private).verify_key)),
                "secret_public_key": _b64(bytes(_private_key(secret_private).verify_key)),
                "vault_item_id": vault}
    execute("UPDATE vaults_identities SET organization = ? WHERE user_id = ?",
            (json.dumps(business), user_id))


# Answers to invitations.

# Backend codes of the refusals of an answer.
ORGANIZATION_NOT_FOUND = 4008
MEMBER_OF_OTHER_ORGANIZATION = 4024
USERS_LIMIT_EXCEEDED = 4025
_ROLES = ("admin", "owner", "user", "readonly")


@router.route({"POST"}, r"/v1/ecp/invites/accept", account_errors=True)
def accept_invite(app, request):
    """The caller joins the organisation it is invited to, with the role the invitation's type
    names ("user" for any other type), and its identity becomes a business identity of the
    organisation key. Refused: 404/4008 without such an organisation or invitation, 409/4024
    for a member of another organisation, 409/4025 when the members fill the purchased seats,
    400 for an "identity_key_id" that is neither null nor the caller's."""
    user_id, email = app.authenticate(request)
    body = request.json()
    if (not isinstance(body, dict) or not isinstance(body.get("organization_uuid"), str)
            or "identity_key_id" not in body):
        raise HttpError(400, "expected {\"organization_uuid\", \"identity_key_id\"}")
    uuid, key_id = body["organization_uuid"], body["identity_key_id"]

    def work(execute):
        organization = execute("SELECT record FROM ecp_organizations WHERE uuid = ?", (uuid,))
        invite = execute("SELECT type FROM ecp_invites WHERE uuid = ? AND lower(email) = "
                         "lower(?) ORDER BY id", (uuid, email))
        if not organization or not invite:
            raise HttpError(404, "no invitation into this organisation", ORGANIZATION_NOT_FOUND)
        member_of = execute("SELECT uuid FROM ecp_members WHERE user_id = ?", (user_id,))
        if member_of and member_of[0][0] != uuid:
            raise HttpError(409, "a member of another organisation",
                            MEMBER_OF_OTHER_ORGANIZATION)
        seats = json.loads(organization[0][0])["purchased_seats"]
        taken = execute("SELECT COUNT(*) FROM ecp_members WHERE uuid = ?", (uuid,))[0][0]
        if not member_of and taken >= seats:
            raise HttpError(409, "the organisation has no free seat", USERS_LIMIT_EXCEEDED)
        identity = execute("SELECT identity_key_id FROM vaults_identities WHERE user_id = ?",
                           (user_id,))
        if key_id is not None and (not identity or key_id != identity[0][0]):
            raise HttpError(400, "'identity_key_id' is not the caller's identity key")
        role = invite[0][0] if invite[0][0] in _ROLES else "user"
        execute("DELETE FROM ecp_invites WHERE uuid = ? AND lower(email) = lower(?)",
                (uuid, email))
        if not member_of:
            execute("INSERT INTO ecp_members(uuid, user_id, role, status, created_at) "
                    "VALUES (?, ?, ?, 'active', ?)",
                    (uuid, user_id, role, service_date(time.time())))
        _make_business(execute, uuid, user_id)
    app.state.transaction(work)
    return Response.json({})


@router.route({"POST"}, r"/v1/ecp/invites/decline", account_errors=True)
def decline_invites(app, request):
    """Drops the caller's invitations into every organisation named, all or none: an unknown
    organisation, or one without an invitation to the caller, is 404/4008."""
    _, email = app.authenticate(request)
    body = request.json()
    uuids = body.get("organization_uuids") if isinstance(body, dict) else None
    if not isinstance(uuids, list) or not all(isinstance(u, str) for u in uuids):
        raise HttpError(400, "expected {\"organization_uuids\": [texts]}")

    def work(execute):
        for uuid in uuids:
            if not execute("SELECT 1 FROM ecp_invites WHERE uuid = ? AND lower(email) = lower(?)",
                           (uuid, email)):
                raise HttpError(404, f"no invitation into {uuid}", ORGANIZATION_NOT_FOUND)
        for uuid in uuids:
            execute("DELETE FROM ecp_invites WHERE uuid = ? AND lower(email) = lower(?)",
                    (uuid, email))
    app.state.transaction(work)
    return Response.json({})


# Test control.

_RECORD_FIELDS = {"title": str, "purchased_seats": int, "free": bool, "type": str,
                  "quota_id": int}
_DEFAULT_RECORD = {"title": "Organisation", "purchased_seats": 10, "free": False,
                   "type": "business", "quota_id": 1}


def _b64(data):
    return base64.b64encode(data).decode()


def _is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def _seeded_record(body):
    """The organisation's own fields from the seeding, or None when it names none."""
    record = body.get("organization")
    if record is None:
        return None
    if not isinstance(record, dict):
        raise HttpError(400, "'organization' must be an object")
    for key, kind in _RECORD_FIELDS.items():
        value = record.get(key)
        if not isinstance(value, kind) or (kind is int and not _is_int(value)):
            raise HttpError(400, f"'organization.{key}' is required with its type")
    expiration = record.get("expiration_date")
    if expiration is not None and not isinstance(expiration, str):
        raise HttpError(400, "'organization.expiration_date' must be text")
    chosen = {key: record[key] for key in _RECORD_FIELDS}
    if expiration is not None:
        chosen["expiration_date"] = expiration
    return chosen


def _seeded_member(member):
    """(user id, role, status) of a member given as an id or as {"user_id", "role", "status"}."""
    if isinstance(member, dict):
        role, status = member.get("role", "user"), member.get("status", "active")
        if not isinstance(role, str) or not isinstance(status, str):
            raise HttpError(400, "a member's 'role' and 'status' are texts")
        member = member.get("user_id")
    else:
        role, status = "user", "active"
    if not (_is_int(member) or isinstance(member, str)):
        raise HttpError(400, "a member is a user id or {\"user_id\", \"role\", \"status\"}")
    return str(member), role, status


def _seeded_invite(invite):
    """(address, type, creator id) of an invitation given as an address or as
    {"email", "type", "creator_id"}."""
    if isinstance(invite, dict):
        kind, creator = invite.get("type", "user"), invite.get("creator_id", 0)
        invite = invite.get("email")
        if not isinstance(kind, str) or not _is_int(creator):
            raise HttpError(400, "an invitation's 'type' is text and 'creator_id' a number")
    else:
        kind, creator = "user", 0
    if not isinstance(invite, str) or not invite:
        raise HttpError(400, "an invitation is an address or {\"email\", ...}")
    return invite, kind, creator


def _new_key():
    """An organisation key: its uuid, two signing pairs and a group and a vault item, each with
    an upper-case uuid and its own two pairs."""
    def item(kind):
        return {"item_id": str(uuidlib.uuid4()).upper(), "type": "folder",
                "public_key": _b64(bytes(SigningKey.generate().verify_key)),
                "secret_public_key": _b64(bytes(SigningKey.generate().verify_key)),
                "item_type": kind}
    return {"key_uuid": str(uuidlib.uuid4()),
            "item_private_key": _b64(SigningKey.generate()._signing_key),
            "secret_private_key": _b64(SigningKey.generate()._signing_key),
            "items": [item("groups"), item("vaults")]}


def _private_key(text):
    """The signing key of a stored 64-byte secret key (seed, then public half)."""
    return SigningKey(base64.b64decode(text)[:32])


@router.route({"POST"}, r"/_emulator/organizations")
def seed_organization(app, request):
    """{"organization_uuid", "settings": the EcpSettingsBody, "organization": {"title",
    "purchased_seats", "free", "type", "quota_id", optional "expiration_date"}, "members": [user
    ids or {"user_id", "role", "status"}], "invited": [addresses or {"email", "type",
    "creator_id"}], "settings_entries": [setting names]}. Members leave any organisation they
    were in; a member's identity becomes a business identity of the organisation key. Seeding a known uuid again updates it and keeps its key. Answers the organisation's
    "id", its key's "key_uuid" and the "vault_item_id" and "group_item_id"."""
    body = request.json()
    if (not isinstance(body, dict) or not isinstance(body.get("organization_uuid"), str)
            or not isinstance(body.get("settings", {}), dict)):
        raise HttpError(400, "expected {\"organization_uuid\", \"settings\", ...}")
    lists = {key: body.get(key, []) for key in ("members", "invited", "settings_entries")}
    if not all(isinstance(value, list) for value in lists.values()):
        raise HttpError(400, "'members', 'invited' and 'settings_entries' must be lists")
    members = [_seeded_member(m) for m in lists["members"]]
    invited = [_seeded_invite(i) for i in lists["invited"]]
    if not all(isinstance(name, str) for name in lists["settings_entries"]):
        raise HttpError(400, "'settings_entries' must be texts")
    record = _seeded_record(body)
    uuid = body["organization_uuid"]
    now = service_date(time.time())

    def work(execute):
        execute("INSERT INTO ecp_organizations(uuid, settings, record, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?) ON CONFLICT(uuid) DO UPDATE SET "
                "settings = excluded.settings, updated_at = excluded.updated_at",
                (uuid, json.dumps(body.get("settings", {})),
                 json.dumps(record or _DEFAULT_RECORD), now, now))
        if record is not None:
            execute("UPDATE ecp_organizations SET record = ? WHERE uuid = ?",
                    (json.dumps(record), uuid))
        if not execute("SELECT 1 FROM ecp_keys WHERE uuid = ?", (uuid,)):
            key = _new_key()
            execute("INSERT INTO ecp_keys(uuid, key_uuid, item_private_key, secret_private_key, "
                    "items) VALUES (?, ?, ?, ?, ?)",
                    (uuid, key["key_uuid"], key["item_private_key"], key["secret_private_key"],
                     json.dumps(key["items"])))
        for user_id, role, status in members:
            if not execute("SELECT 1 FROM users WHERE id = ?", (user_id,)):
                raise HttpError(404, f"no such user {user_id}")
            execute("DELETE FROM ecp_members WHERE user_id = ?", (user_id,))
            execute("INSERT INTO ecp_members(uuid, user_id, role, status, created_at) "
                    "VALUES (?, ?, ?, ?, ?)", (uuid, user_id, role, status, now))
            _make_business(execute, uuid, user_id)
        for email, kind, creator in invited:
            execute("INSERT INTO ecp_invites(uuid, email, type, creator_id, created_at) "
                    "VALUES (?, ?, ?, ?, ?)", (uuid, email, kind, creator, now))
        for name in lists["settings_entries"]:
            execute("INSERT INTO ecp_setting_entries(uuid, key, created_at) VALUES (?, ?, ?)",
                    (uuid, name, now))
        number = execute("SELECT id FROM ecp_organizations WHERE uuid = ?", (uuid,))[0][0]
        key_uuid, items = execute("SELECT key_uuid, items FROM ecp_keys WHERE uuid = ?",
                                  (uuid,))[0]
        by_kind = {item["item_type"]: item["item_id"] for item in json.loads(items)}
        return {"id": number, "key_uuid": key_uuid, "vault_item_id": by_kind["vaults"],
                "group_item_id": by_kind["groups"]}
    return Response.json(app.state.transaction(work), 201)


@router.route({"GET"}, r"/_emulator/organizations/([^/]+)/keys")
def organization_keys(app, request):
    """The organisation's private keys, Base64 of the 64-byte Ed25519 secret keys, so that tests
    open what a client seals to them."""
    rows = app.state.query("SELECT item_private_key, secret_private_key FROM ecp_keys "
                           "WHERE uuid = ?", (request.match.group(1),))
    if not rows:
        raise HttpError(404, "no such organisation")
    return Response.json({"item_private_key": rows[0][0], "secret_private_key": rows[0][1]})


# The user record's organisation keys.

def _organization_record(db, uuid):
    number, record, created, updated = db.execute(
        "SELECT id, record, created_at, updated_at FROM ecp_organizations WHERE uuid = ?",
        (uuid,)).fetchone()
    fields = json.loads(record)
    answer = {"id": number, "created_at": created, "updated_at": updated,
              "title": fields["title"], "uuid": uuid,
              "purchased_seats": fields["purchased_seats"]}
    if "expiration_date" in fields:
        answer["expiration_date"] = fields["expiration_date"]
    answer.update({k: fields[k] for k in ("free", "type", "quota_id")})
    return answer


def _organization_key(db, uuid, user_id):
    """The member's organisation key with its private keys sealed to the member's identity, or
    None for a member without one (or whose seeded identity key is no Ed25519 key)."""
    identity = db.execute("SELECT public_key FROM vaults_identities WHERE user_id = ?",
                          (user_id,)).fetchone()
    if identity is None:
        return None
    key_uuid, item_private, secret_private, items = db.execute(
        "SELECT key_uuid, item_private_key, secret_private_key, items FROM ecp_keys "
        "WHERE uuid = ?", (uuid,)).fetchone()
    try:
        box = SealedBox(PublicKey(
            VerifyKey(base64.b64decode(identity[0])).to_curve25519_public_key().encode()))
    except (CryptoError, ValueError, TypeError):
        return None  # an identity key seeded without a key behind it: nothing to seal to
    item_key, secret_key = _private_key(item_private), _private_key(secret_private)
    sealed_item = _b64(box.encrypt(base64.b64decode(item_private)))
    sealed_secret = _b64(box.encrypt(base64.b64decode(secret_private)))
    item_public, secret_public = _b64(bytes(item_key.verify_key)), _b64(bytes(
        secret_key.verify_key))

    def signed(text):
        return _b64(item_key.sign(text.encode()).signature)
    return {"uuid": key_uuid, "organization_uuid": uuid,
            "encrypted_secret_private_key": sealed_secret,
            "encrypted_item_private_key": sealed_item,
            "secret_public_key": secret_public, "item_public_key": item_public,
            "item_secret_signature": signed(sealed_item), "item_signature": signed(item_public),
            "secret_signature": signed(secret_public), "items": json.loads(items)}


def _user_organization_part(app, account):
    """The keys the organisation tables give the account's user record: none for an account
    they do not know."""
    user_id = str(account["number"])
    with app.state.locked() as db:
        member = db.execute("SELECT id, uuid, role, status, created_at FROM ecp_members "
                            "WHERE user_id = ?", (user_id,)).fetchone()
        invites = db.execute(
            "SELECT id, uuid, email, type, creator_id, created_at FROM ecp_invites "
            "WHERE lower(email) = lower(?) ORDER BY id", (account["email"],)).fetchall()
        if member is None and not invites:
            return {}
        part = {"organization_invites": []}
        for number, uuid, email, kind, creator, created in invites:
            organization = _organization_record(db, uuid)
            part["organization_invites"].append({
                "id": number, "created_at": created, "updated_at": created,
                "organization_id": organization["id"], "status": "pending", "type": kind,
                "email": email, "creator_id": creator, "organization": organization})
        if member is not None:
            number, uuid, role, status, created = member
            organization = _organization_record(db, uuid)
            part["organization_user"] = {
                "id": number, "created_at": created, "updated_at": created,
                "organization_id": organization["id"], "user_id": account["number"],
                "user_uuid": account["uuid"], "email": account["email"], "role": role,
                "status": status, "status_changed_at": created, "last_activity_at": None,
                "organization": organization}
            key = _organization_key(db, uuid, user_id)
            if key is not None:
                part["organization_key"] = key
            part["organization_settings"] = [
                {"id": entry, "created_at": at, "updated_at": at,
                 "organization_id": organization["id"], "key": name}
                for entry, name, at in db.execute(
                    "SELECT id, key, created_at FROM ecp_setting_entries WHERE uuid = ? "
                    "ORDER BY id", (uuid,))]
    return part


add_user_record_part(_user_organization_part)


@router.route({"POST"}, r"/_emulator/organizations/product-users")
def seed_product_users(app, request):
    """{"emails": [...]}: addresses known to another product of the maker."""
    body = request.json()
    if not isinstance(body, dict) or not isinstance(body.get("emails"), list):
        raise HttpError(400, "expected {\"emails\": [...]}")
    for email in body["emails"]:
        app.state.query("INSERT OR IGNORE INTO ecp_product_users(email) VALUES (lower(?))",
                        (str(email),))
    return Response(201)
