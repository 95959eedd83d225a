"""Sharing of identity items, on the item tables of vaults.py.

An owner shares an item with identities (each grant an item key entry of the recipient, "pending"
until accepted) and invites addresses without an account. Every change after the share is a
signed action: the header "X-Authorization-Timestamp" holds milliseconds since 1970, and each
element's "action_signature" is the caller's identity signature over the timestamp text, the
action word and the item id, joined without separators.

Choices where the client's contract leaves the service open:
- A timestamp more than five minutes away from the service's clock, or missing, is 400; so is a
  signature that does not verify (as for item signatures in vaults.py).
- A shares listing asked for another user's id is 403; without either id it lists the shares the
  caller made and received.
- New grants and invitations carry the role "readonly"; one that is taken away stays in the listing
  with "deleted_at", and the recipient's item listing shows a removed-share element for it.
- A listing with "receiver_user_id" also holds the caller's open invitations: those made to its
  address (compared case-insensitively) before it had an account, typed "pending", until a
  grant of the same item to the caller's identity replaces them.
- A share record's "created_at" is the service's time stamp, "yyyy-MM-dd HH:mm:ss" in UTC, as
  the application reads it (vaults._stamp(), which a test may shift per user); the deletion
  times keep microseconds.
- Only the owner removes recipients (403 otherwise); the owner cannot leave its own item (403).
- Recipients neither add, delete nor edit (seeded shares keep whatever role the test gives them).
  A grant's "email" must be its identity's account address (letter case aside), else 400; a
  share whose "sharer_email" is not the caller's address is 403.
- A repeat grant to an identity that holds the item replaces only the key material and
  "updated_at": its "status" and "item_acls" stay. A grant to the account of an address with an
  open invitation of the item closes the invitation: it leaves "pending_shares", and the grant's
  share record takes the place of the invitation's.
- A signed action is taken once: the same identity key, timestamp, action and item again within
  the window is 400 "replayed action". An action counts as taken only once it was authorised,
  verified and applied, so a request refused before that (a 401 the client renews and repeats)
  may come again.
- Each operation tells the user it concerns through the notification service (notifications.py),
  one event per installation on "item_share", with "locker_id" and "item_ids" [the item id]: a
  share "item_share_create" to each recipient with an identity; a removal "item_share_remove" to
  each removed user; a leave "item_share_remove" to the owner; an answer "item_share_accept" or
  "item_share_reject" to the sharer; an identity made for an invited address
  "item_share_new_pending" to each sharer (identities.py). "user_email" is the acting user's
  address. These topics and the choice of "user_email" are the emulator's: the client fixes only
  what it reads. The events are notices, not part of the operation: without a broker, or when
  publishing fails, the operation stands.
"""

import base64
import json
import sys
import time

from . import notifications
from .app import router
from .identities import trust_keys_of
from .server import HttpError, Response
from .state import register_schema
from .vaults import (_b64, _db, _flag, _identity, _identity_by_key_id, _key_entry, _now, _one,
                     _stamp, _text, _verify)

_ACTION_WINDOW_MS = 5 * 60 * 1000

_SCHEMA = """
CREATE TABLE IF NOT EXISTS share_records (
    seq             INTEGER PRIMARY KEY AUTOINCREMENT,
    item_id         TEXT NOT NULL,
    sharer_user_id  TEXT NOT NULL,
    receiver_key_id TEXT,
    email           TEXT NOT NULL,
    created_at      TEXT NOT NULL,
    deleted_at      TEXT
);
CREATE TABLE IF NOT EXISTS share_actions_taken (
    identity_key_id TEXT NOT NULL,
    stamp           TEXT NOT NULL,
    action          TEXT NOT NULL,
    item_id         TEXT NOT NULL,
    PRIMARY KEY (identity_key_id, stamp, action, item_id)
);
"""
register_schema(_SCHEMA)


@router.route({"GET"}, r"/v2/users/identities/items/shares", account_errors=True)
def list_shares(app, request):
    identity = _identity(app, request)
    own = str(identity["number"])
    filters = {}
    for name in ("sharer_user_id", "receiver_user_id"):
        value = request.params.get(name)
        if value is not None:
            if value != own:
                raise HttpError(403, f"'{name}' must be the caller's own id")
            filters[name] = True
    with_keys = _flag(request, "with_keys")
    answer = []
    with _db(app) as db:
        rows = db.execute("SELECT item_id, sharer_user_id, receiver_key_id, email, created_at, "
                          "deleted_at FROM share_records ORDER BY seq").fetchall()
        granted = {item for (item,) in db.execute(
            "SELECT item_id FROM share_records WHERE receiver_key_id = ?",
            (identity["identity_key_id"],))}
        for item_id, sharer_user, receiver_key, email, created, deleted in rows:
            receiver = _identity_by_key_id(db, receiver_key) if receiver_key else None
            as_sharer = sharer_user == identity["user_id"]
            as_receiver = receiver_key == identity["identity_key_id"]
            # An invitation to the caller's address that no grant to its identity replaced.
            invited = (receiver_key is None and item_id not in granted
                       and email.casefold() == identity["email"].casefold())
            if filters.get("sharer_user_id") and not as_sharer:
                continue
            if filters.get("receiver_user_id"):
                if not (as_receiver or invited):
                    continue
            elif not (as_sharer or as_receiver):
                continue
            sharer_email = db.execute("SELECT email FROM users WHERE id = ?",
                                      (sharer_user,)).fetchone()[0]
            record = {"sharer_user_id": _number(db, sharer_user), "sharer_email": sharer_email,
                      "item_id": item_id, "email": email, "created_at": created,
                      "acls": _roles_of(db, item_id, receiver_key, email)}
            if receiver is None:
                record["type"] = "pending"
            else:
                record["receiver_user_id"] = receiver["number"]
                if with_keys:
                    keys = trust_keys_of(db, receiver["user_id"], receiver["email"])
                    record["keys"] = [keys] if keys else []
            if deleted is not None:
                record["deleted_at"] = deleted
            answer.append(record)
    return Response.json(answer)


def _roles_of(db, item_id, receiver_key, email):
    """The roles of a grant, or of an address's invitation, as they were given."""
    if receiver_key:
        row = db.execute("SELECT doc FROM vaults_keys WHERE item_id = ? AND identity_key_id = ?",
                         (item_id, receiver_key)).fetchone()
        name = "item_acls"
    else:
        row = db.execute("SELECT doc FROM vaults_pending WHERE item_id = ? AND email = ? "
                         "ORDER BY seq DESC", (item_id, email)).fetchone()
        name = "acls"
    return json.loads(row[0]).get(name, ["readonly"]) if row else ["readonly"]


def announce(app, events):
    """Publishes (user id, event type, item id, acting user's e-mail) events to the users'
    installations, once the operation's own writes are done."""
    if notifications.broker.registered(app) is None:
        return
    for user_id, event_type, item_id, email in events:
        targets = notifications.installations(app, [user_id])
        try:
            notifications.publish_events(app, targets, event_type, {
                "locker_id": item_id, "item_ids": [item_id], "user_email": email})
        except HttpError as e:
            print(f"emulator: {event_type} for {item_id} not sent: {e.message}", file=sys.stderr)


def _owner_user(db, item_id):
    for key_id, doc in db.execute("SELECT identity_key_id, doc FROM vaults_keys WHERE "
                                  "item_id = ?", (item_id,)):
        if "owner" in json.loads(doc).get("item_acls", []):
            holder = _identity_by_key_id(db, key_id)
            return holder["user_id"] if holder else None
    return None


def _sharer_user(db, item_id, key_id):
    row = db.execute("SELECT sharer_user_id FROM share_records WHERE item_id = ? AND "
                     "receiver_key_id = ? ORDER BY seq DESC", (item_id, key_id)).fetchone()
    return row[0] if row else None


def _number(db, user_id):
    row = db.execute("SELECT number FROM accounts WHERE user_id = ?", (user_id,)).fetchone()
    return row[0] if row else int(user_id) if user_id.isdigit() else 0


def _owned_item(db, identity, item_id):
    row = db.execute("SELECT doc FROM vaults_items WHERE item_id = ? AND deleted_at IS NULL",
                     (item_id,)).fetchone()
    if row is None:
        raise HttpError(404, "no such item")
    key = db.execute("SELECT doc FROM vaults_keys WHERE item_id = ? AND identity_key_id = ?",
                     (item_id, identity["identity_key_id"])).fetchone()
    if key is None or "owner" not in json.loads(key[0]).get("item_acls", []):
        raise HttpError(403, "only the item's owner shares it")
    return json.loads(row[0])


@router.route({"POST"}, r"/v2/users/identities/items/share", account_errors=True)
def share(app, request):
    identity = _identity(app, request)
    model = _one(request.json())
    item_id = _text(model, "item_id")
    if model.get("sharer_identity_key_id") != identity["identity_key_id"]:
        raise HttpError(403, "a share made for another identity")
    for key in ("sharer_email", "locker_name"):
        _text(model, key)
    if model["sharer_email"].lower() != identity["email"].lower():
        raise HttpError(403, "a share made for another sharer")
    grants, pendings = model.get("keys", []), model.get("pending", [])
    if not isinstance(grants, list) or not isinstance(pendings, list) or not all(
            isinstance(e, dict) for e in grants + pendings):
        raise HttpError(400, "'keys' and 'pending' must be lists of objects")
    with _db(app) as db:
        now = _stamp(db, identity["number"])
        doc = _owned_item(db, identity, item_id)
        item_key = base64.b64decode(doc["public_key"])
        secret_key = base64.b64decode(doc["secret_public_key"]) if doc.get(
            "secret_public_key") else None
        entries = []
        for grant in grants:
            recipient = _identity_by_key_id(db, _text(grant, "identity_key_id"))
            if recipient is None:
                raise HttpError(404, "no such recipient identity")
            for key in ("email", "dek_info", "version"):
                _text(grant, key)
            if grant["email"].lower() != recipient["email"].lower():
                raise HttpError(400, "a grant's email is not its identity's address")
            sealed = _text(grant, "encrypted_item_private_key")
            _verify(item_key, sealed, _b64(grant, "item_signature", 64), "item_signature")
            _verify(identity["public_key"], sealed, _b64(grant, "sharer_signature", 64),
                    "sharer_signature")
            sealed_secret = _text(grant, "encrypted_secret_private_key", optional=True)
            if sealed_secret is not None:
                _verify(item_key, sealed_secret, _b64(grant, "item_secret_signature", 64),
                        "item_secret_signature")
                _verify(identity["public_key"], sealed_secret,
                        _b64(grant, "secret_sharer_signature", 64), "secret_sharer_signature")
                if secret_key is not None:
                    _verify(secret_key, sealed_secret, _b64(grant, "secret_signature", 64),
                            "secret_signature")
            entry = _key_entry(db, grant["identity_key_id"], identity["identity_key_id"], grant,
                               ["user"])
            entry["status"] = "pending"
            entry["item_acls"] = ["readonly"]  # what a new grant is given
            held = db.execute("SELECT doc FROM vaults_keys WHERE item_id = ? AND "
                              "identity_key_id = ?", (item_id, grant["identity_key_id"])).fetchone()
            if held is not None:
                kept = json.loads(held[0])
                entry["status"], entry["item_acls"] = kept.get("status"), kept.get("item_acls")
            entries.append((grant["identity_key_id"], recipient["email"], entry, held is not None))
        invitations = []
        for pending in pendings:
            email = _text(pending, "email")
            _verify(identity["public_key"], email + item_id, _b64(pending, "signature", 64),
                    "signature")
            invitations.append({"identity_key_id": identity["identity_key_id"], "email": email,
                                "signature": pending["signature"],
                                "dek_info": _text(pending, "dek_info"),
                                "version": _text(pending, "version"), "acls": ["readonly"]})
        db.execute("BEGIN")
        try:
            for key_id, email, entry, held in entries:
                db.execute("INSERT OR REPLACE INTO vaults_keys(item_id, identity_key_id, doc) "
                           "VALUES (?, ?, ?)", (item_id, key_id, json.dumps(entry)))
                if held:
                    continue
                invited = db.execute(
                    "SELECT seq FROM share_records WHERE item_id = ? AND receiver_key_id IS NULL "
                    "AND lower(email) = lower(?) AND deleted_at IS NULL ORDER BY seq",
                    (item_id, email)).fetchall()
                if invited:
                    # The grant's record takes the place of the address's invitations.
                    db.execute("UPDATE vaults_pending SET deleted_at = ? WHERE item_id = ? AND "
                               "lower(email) = lower(?) AND deleted_at IS NULL",
                               (now, item_id, email))
                    for (seq,) in invited:
                        db.execute("DELETE FROM share_records WHERE seq = ?", (seq,))
                db.execute("INSERT INTO share_records(item_id, sharer_user_id, receiver_key_id, "
                           "email, created_at) VALUES (?, ?, ?, ?, ?)",
                           (item_id, identity["user_id"], key_id, email, now))
            for invitation in invitations:
                db.execute("INSERT INTO vaults_pending(item_id, email, doc, created_at) "
                           "VALUES (?, ?, ?, ?)",
                           (item_id, invitation["email"], json.dumps(invitation), now))
                db.execute("INSERT INTO share_records(item_id, sharer_user_id, email, "
                           "created_at) VALUES (?, ?, ?, ?)",
                           (item_id, identity["user_id"], invitation["email"], now))
            db.execute("COMMIT")
        except Exception:
            db.execute("ROLLBACK")
            raise
        holders = [json.loads(d) for (d,) in db.execute(
            "SELECT doc FROM vaults_keys WHERE item_id = ? ORDER BY rowid", (item_id,))]
        pending = [json.loads(d) for (d,) in db.execute(
            "SELECT doc FROM vaults_pending WHERE item_id = ? AND deleted_at IS NULL "
            "ORDER BY seq", (item_id,))]
        recipients = [_identity_by_key_id(db, key_id)["user_id"] for key_id, _, _, _ in entries]
    announce(app, [(user, "item_share_create", item_id, identity["email"])
                   for user in recipients])
    return Response.json({
        "shares": [{"email": h["email"], "sharer_email": h["sharer_email"],
                    "item_acls": h["item_acls"]} for h in holders],
        "pending": [{"email": p["email"], "acls": p["acls"]} for p in pending]})


def _signed_elements(request, identity, action, elements):
    """Checks the action's timestamp and each element's signature; answers the elements."""
    stamp = request.header("X-Authorization-Timestamp")
    if stamp is None or not stamp.isdigit():
        raise HttpError(400, "X-Authorization-Timestamp must be milliseconds since 1970")
    if abs(int(stamp) - int(time.time() * 1000)) > _ACTION_WINDOW_MS:
        raise HttpError(400, "X-Authorization-Timestamp is out of the five-minute window")
    if not isinstance(elements, list) or not elements or not all(
            isinstance(e, dict) for e in elements):
        raise HttpError(400, "expected a non-empty list of objects")
    for element in elements:
        _verify(identity["public_key"], stamp + action + _text(element, "item_id"),
                _b64(element, "action_signature", 64), "action_signature")
    return elements


def _refuse_replays(db, request, identity, action, elements):
    stamp = request.header("X-Authorization-Timestamp")
    for element in elements:
        if db.execute("SELECT 1 FROM share_actions_taken WHERE identity_key_id = ? AND "
                      "stamp = ? AND action = ? AND item_id = ?",
                      (identity["identity_key_id"], stamp, action,
                       element["item_id"])).fetchone():
            raise HttpError(400, "replayed action")


def _record_taken(db, request, identity, action, elements):
    """Called once the elements were applied. Stamps older than the window are refused by the
    window check, so they need not be kept."""
    stamp = request.header("X-Authorization-Timestamp")
    db.execute("DELETE FROM share_actions_taken WHERE CAST(stamp AS INTEGER) < ?",
               (int(time.time() * 1000) - 2 * _ACTION_WINDOW_MS,))
    for element in elements:
        db.execute("INSERT OR IGNORE INTO share_actions_taken(identity_key_id, stamp, action, "
                   "item_id) VALUES (?, ?, ?, ?)",
                   (identity["identity_key_id"], stamp, action, element["item_id"]))


def _own_actions(app, request, action):
    """The caller, its signed body elements (each of the caller's own identity) and the time."""
    identity = _identity(app, request)
    elements = _signed_elements(request, identity, action, request.json())
    if any(e.get("identity_key_id") != identity["identity_key_id"] for e in elements):
        raise HttpError(403, "an action of another identity")
    return identity, elements, _now()


def _own_grant(db, identity, item_id):
    row = db.execute("SELECT doc FROM vaults_keys WHERE item_id = ? AND identity_key_id = ?",
                     (item_id, identity["identity_key_id"])).fetchone()
    if row is None:
        raise HttpError(404, "no share of this item to the caller")
    return json.loads(row[0])


def _take_grant(db, item_id, key_id, now):
    """Ends a grant: the key entry goes, the share record and a removed-share mark stay."""
    db.execute("DELETE FROM vaults_keys WHERE item_id = ? AND identity_key_id = ?",
               (item_id, key_id))
    db.execute("INSERT INTO vaults_removed_shares(item_id, identity_key_id, removed_at) "
               "VALUES (?, ?, ?)", (item_id, key_id, now))
    db.execute("UPDATE share_records SET deleted_at = ? WHERE item_id = ? AND "
               "receiver_key_id = ? AND deleted_at IS NULL", (now, item_id, key_id))


def _body_object(request, identity):
    body = request.json()
    if not isinstance(body, dict) or body.get("identity_key_id") != identity["identity_key_id"]:
        raise HttpError(403, "an action of another identity")
    return body


@router.route({"POST"}, r"/v2/users/identities/items/shares/(accept|reject)",
              account_errors=True)
def answer_share(app, request):
    identity = _identity(app, request)
    action = request.match.group(1)
    body = _body_object(request, identity)
    elements = _signed_elements(request, identity, action, body.get("items"))
    now = _now()
    events = []
    with _db(app) as db:
        _refuse_replays(db, request, identity, action, elements)
        for element in elements:
            grant = _own_grant(db, identity, element["item_id"])
            if "owner" in grant.get("item_acls", []):
                raise HttpError(403, "the owner does not answer its own item")
            sharer = _sharer_user(db, element["item_id"], identity["identity_key_id"])
            if sharer is not None:
                events.append((sharer, "item_share_" + action, element["item_id"],
                               identity["email"]))
            if action == "accept":
                grant["status"] = "accepted"
                db.execute("UPDATE vaults_keys SET doc = ? WHERE item_id = ? AND "
                           "identity_key_id = ?", (json.dumps(grant), element["item_id"],
                                                   identity["identity_key_id"]))
            else:
                _take_grant(db, element["item_id"], identity["identity_key_id"], now)
        _record_taken(db, request, identity, action, elements)
    announce(app, events)
    return Response.json({})


@router.route({"DELETE"}, r"/v2/users/identities/items/share", account_errors=True)
def remove_users(app, request):
    identity, elements, now = _own_actions(app, request, "remove")
    events = []
    with _db(app) as db:
        _refuse_replays(db, request, identity, "remove", elements)
        for element in elements:
            _owned_item(db, identity, element["item_id"])
            keys, pending = element.get("keys"), element.get("pending")
            if not isinstance(keys, list) or not isinstance(pending, list):
                raise HttpError(400, "'keys' and 'pending' must be lists")
            for key in keys:
                key_id = _text(key if isinstance(key, dict) else {}, "identity_key_id")
                if key_id == identity["identity_key_id"]:
                    raise HttpError(403, "the owner cannot remove itself")
                if db.execute("SELECT 1 FROM vaults_keys WHERE item_id = ? AND "
                              "identity_key_id = ?", (element["item_id"], key_id)).fetchone():
                    _take_grant(db, element["item_id"], key_id, now)
                    removed = _identity_by_key_id(db, key_id)
                    if removed is not None:
                        events.append((removed["user_id"], "item_share_remove",
                                       element["item_id"], identity["email"]))
            for invitation in pending:
                email = _text(invitation if isinstance(invitation, dict) else {}, "email")
                db.execute("UPDATE vaults_pending SET deleted_at = ? WHERE item_id = ? AND "
                           "email = ? AND deleted_at IS NULL", (now, element["item_id"], email))
                db.execute("UPDATE share_records SET deleted_at = ? WHERE item_id = ? AND "
                           "receiver_key_id IS NULL AND email = ? AND deleted_at IS NULL",
                           (now, element["item_id"], email))
        _record_taken(db, request, identity, "remove", elements)
    announce(app, events)
    return Response.json({})


@router.route({"DELETE"}, r"/v2/users/identities/items/share/all", account_errors=True)
def leave(app, request):
    identity, elements, now = _own_actions(app, request, "remove-all")
    events = []
    with _db(app) as db:
        _refuse_replays(db, request, identity, "remove-all", elements)
        for element in elements:
            grant = _own_grant(db, identity, element["item_id"])
            if "owner" in grant.get("item_acls", []):
                raise HttpError(403, "the owner cannot leave its own item")
            _take_grant(db, element["item_id"], identity["identity_key_id"], now)
            owner = _owner_user(db, element["item_id"])
            if owner is not None:
                events.append((owner, "item_share_remove", element["item_id"],
                               identity["email"]))
        _record_taken(db, request, identity, "remove-all", elements)
    announce(app, events)
    return Response.json({})
