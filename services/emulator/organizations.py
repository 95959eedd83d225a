"""Organisations: their signed settings and the sorting of e-mail addresses by kind of user.

An organisation has a uuid, member accounts, invited addresses and its settings record. Tests
seed organisations and the addresses known to another product of the maker.

Choices where the client's contract leaves the service open:
- The settings read is refused with 400 for a timestamp (whole seconds) more than five minutes
  off or a signature that does not verify (over the timestamp text, "GET" and the path, with the
  caller's identity key), and with 403 for a caller outside the organisation.
- Every address asked about lands in exactly one list, the first that fits in the order of the
  answer's keys; addresses are compared without case.
"""

import base64
import json
import time

from nacl.exceptions import BadSignatureError
from nacl.signing import VerifyKey

from .app import router
from .server import HttpError, Response
from .state import register_schema
from .vaults import query_list

SETTINGS_PATH = "/v1/ecp/settings"
_WINDOW_SECONDS = 5 * 60

_SCHEMA = """
CREATE TABLE IF NOT EXISTS ecp_organizations (
    uuid     TEXT PRIMARY KEY,
    settings TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS ecp_members (
    uuid    TEXT NOT NULL REFERENCES ecp_organizations(uuid),
    user_id TEXT NOT NULL UNIQUE REFERENCES users(id)
);
CREATE TABLE IF NOT EXISTS ecp_invites (
    uuid  TEXT NOT NULL REFERENCES ecp_organizations(uuid),
    email TEXT NOT NULL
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


# Test control.

@router.route({"POST"}, r"/_emulator/organizations")
def seed_organization(app, request):
    """{"organization_uuid", "settings": the EcpSettingsBody, "members": [user ids],
    "invited": [addresses]}; members leave any organisation they were in."""
    body = request.json()
    if (not isinstance(body, dict) or not isinstance(body.get("organization_uuid"), str)
            or not isinstance(body.get("settings", {}), dict)):
        raise HttpError(400, "expected {\"organization_uuid\", \"settings\", ...}")
    members = [str(m) for m in body.get("members", [])]
    invited = body.get("invited", [])
    uuid = body["organization_uuid"]

    def work(execute):
        execute("INSERT INTO ecp_organizations(uuid, settings) VALUES (?, ?) ON CONFLICT(uuid) "
                "DO UPDATE SET settings = excluded.settings",
                (uuid, json.dumps(body.get("settings", {}))))
        for member in members:
            if not execute("SELECT 1 FROM users WHERE id = ?", (member,)):
                raise HttpError(404, f"no such user {member}")
            execute("DELETE FROM ecp_members WHERE user_id = ?", (member,))
            execute("INSERT INTO ecp_members(uuid, user_id) VALUES (?, ?)", (uuid, member))
        for email in invited:
            execute("INSERT INTO ecp_invites(uuid, email) VALUES (?, ?)", (uuid, str(email)))
    app.state.transaction(work)
    return Response(201)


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
