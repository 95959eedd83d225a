"""The cloud-storage service: quotas, multipart uploads, downloads, listing and deletion.

API calls carry "Authorization: Bearer token:<token>"; object bytes never travel in them. The
service hands out pre-signed URLs instead (HMAC-signed path and expiry, no token), and bytes are
streamed between those URLs and files in the state folder, never held whole in memory.

Lockers are in the cloud only when seeded (POST /_emulator/cloudstorage/lockers), each with its
owner; a completion or deletion for a locker that is not in the cloud, or not the caller's,
answers 403, and so does a listing or download unless the locker was shared with the caller (the
caller's identity holds a key of its folder item, in any role). Choices the clients leave open, as a real service would make them:
  - ids are random version 4 UUIDs; times are UTC "YYYY-MM-DDTHH:MM:SSZ"
  - an upload has 1 to 10000 parts; a part holds at most 5 GB
  - entity tags are the first 32 hex digits of the part's SHA-256, in quotation marks
  - completion checks every part (numbers 1..n, each stored, each tag as stored); completing an
    upload id again returns the object made the first time, so a repeated completion is safe
  - a page holds at most `limit` (1 to 1000) objects in id order, fewer when the locker was
    seeded with a smaller page size or a fault rule overrides "page_size"; "next" is the path
    and query of the following page, null on the last (a fault rule may override "next")
  - deletion takes 1 to 200 ids; ids the service does not know are skipped (a delete repeats
    safely); an id of another user's object answers 403 and deletes nothing
  - the quota's limit is 100 GiB unless seeded; "available" is the limit minus the bytes of the
    user's objects, or what a fault rule's "available" override says
  - pre-signed URLs stay valid for an hour
  - a completion that makes an object tells every installation of every holder of its locker
    (owner and members) to sync it: "sync_cloud_files" with "locker_id" (notifications.py); a
    repeated completion tells nobody, and the upload stands when the event cannot be sent
Fault rules may override "available" (quota), "page_size" and "next" (listing), "parts_count"
(parts per upload handed out) and "empty" (upload URLs and completion answer empty arrays).

Control:
  POST /_emulator/cloudstorage/lockers   {"locker_id","user_id"[,"page_size"]}
  POST /_emulator/cloudstorage/quotas    {"user_id","limit"}
  POST /_emulator/cloudstorage/objects   {"locker_id"[,"object_id","nextcloud_path",
                                          "content_base64","created_at","count"]}: stored objects
  GET  /_emulator/cloudstorage/objects/<id>  size, SHA-256 and locker of a stored object
"""

import base64
import hashlib
import hmac
import os
import re
import shutil
import sys
import time
import uuid

from . import notifications
from .app import router
from .server import MAX_STREAMED_BODY, HttpError, Response
from .state import register_schema

register_schema("""
CREATE TABLE IF NOT EXISTS cs_lockers (
    locker_id  TEXT PRIMARY KEY,
    user_id    TEXT NOT NULL,
    page_size  INTEGER
);
CREATE TABLE IF NOT EXISTS cs_quotas (
    user_id    TEXT PRIMARY KEY,
    limit_bytes INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS cs_uploads (
    upload_id  TEXT PRIMARY KEY,
    user_id    TEXT NOT NULL,
    parts_count INTEGER NOT NULL,
    object_id  TEXT
);
CREATE TABLE IF NOT EXISTS cs_parts (
    upload_id  TEXT NOT NULL,
    part_number INTEGER NOT NULL,
    etag       TEXT NOT NULL,
    size       INTEGER NOT NULL,
    PRIMARY KEY (upload_id, part_number)
);
CREATE TABLE IF NOT EXISTS cs_objects (
    object_id  TEXT PRIMARY KEY,
    locker_id  TEXT NOT NULL,
    user_id    TEXT NOT NULL,
    upload_id  TEXT,
    size       INTEGER NOT NULL,
    created_at TEXT NOT NULL,
    nextcloud_path TEXT
);
CREATE INDEX IF NOT EXISTS cs_objects_locker ON cs_objects(locker_id, object_id);
""")

DEFAULT_LIMIT = 100 * 1024 ** 3
MAX_PARTS = 10000
MAX_PAGE = 1000
MAX_DELETE = 200
URL_LIFETIME = 3600
_UUID = re.compile(r"[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\Z")
_KEY_FILE = "cloudstorage.key"


# storage and signatures

def _folder(app, *names):
    path = os.path.join(app.paths["state_dir"], "cloudstorage", *names)
    os.makedirs(path, exist_ok=True)
    return path


def _object_file(app, object_id):
    return os.path.join(_folder(app, "objects"), object_id)


def _part_file(app, upload_id, part_number):
    return os.path.join(_folder(app, "parts", upload_id), str(part_number))


def _signing_key(app):
    path = os.path.join(app.paths["state_dir"], _KEY_FILE)
    if not os.path.exists(path):
        fd = os.open(path + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(os.urandom(32))
        os.replace(path + ".tmp", path)
    with open(path, "rb") as f:
        return f.read()


def _signature(app, method, path, expires):
    message = f"{method}\n{path}\n{expires}".encode()
    return hmac.new(_signing_key(app), message, hashlib.sha256).hexdigest()


def _presigned(app, request, method, path):
    expires = int(time.time()) + URL_LIFETIME
    host = request.header("Host") or "127.0.0.1"
    return (f"https://{host}{path}?expires={expires}"
            f"&signature={_signature(app, method, path, expires)}")


def _check_signature(app, request):
    try:
        expires = int(request.params.get("expires", ""))
    except ValueError:
        raise HttpError(403, "missing or invalid expiry")
    given = request.params.get("signature", "")
    wanted = _signature(app, request.method, request.path, expires)
    if not hmac.compare_digest(given, wanted):
        raise HttpError(403, "signature does not match")
    if expires < time.time():
        raise HttpError(403, "URL has expired")


def _now_text():
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime())


# request reading

def _body_object(request):
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    return body


def _member(container, key, kind, where="body"):
    if not isinstance(container, dict) or key not in container:
        raise HttpError(400, f"'{key}' is missing in {where}")
    value = container[key]
    if not isinstance(value, kind) or (kind is not bool and isinstance(value, bool)):
        raise HttpError(400, f"'{key}' has the wrong type in {where}")
    return value


def _uuid_text(value, what):
    if not isinstance(value, str) or not _UUID.match(value):
        raise HttpError(400, f"{what} is not a lower-case UUID")
    return value


def _owned_locker(app, user_id, locker_id):
    """The locker's row when it is in the cloud and the caller's; 403 otherwise."""
    rows = app.state.query("SELECT user_id, page_size FROM cs_lockers WHERE locker_id = ?",
                           (locker_id,))
    if not rows or rows[0][0] != user_id:
        raise HttpError(403, "locker is not in the cloud or not yours")
    return rows[0]


def _readable_locker(app, user_id, locker_id):
    """As _owned_locker, but a member the locker was shared with may read it too."""
    rows = app.state.query("SELECT user_id, page_size FROM cs_lockers WHERE locker_id = ?",
                           (locker_id,))
    if rows and rows[0][0] != user_id and app.state.query(
            "SELECT 1 FROM vaults_keys k JOIN vaults_identities i "
            "ON i.identity_key_id = k.identity_key_id WHERE k.item_id = ? AND i.user_id = ?",
            (locker_id, user_id)):
        return rows[0]
    return _owned_locker(app, user_id, locker_id)


# API

@router.route({"GET"}, r"/v1/quotas/self")
def quotas(app, request):
    user_id, _ = app.authenticate(request)
    rows = app.state.query("SELECT limit_bytes FROM cs_quotas WHERE user_id = ?", (user_id,))
    limit = rows[0][0] if rows else DEFAULT_LIMIT
    used = app.state.query("SELECT COALESCE(SUM(size), 0) FROM cs_objects WHERE user_id = ?",
                           (user_id,))[0][0]
    available = request.overrides.get("available", limit - used)
    return Response.json({"available": available, "used": used, "limit": limit})


@router.route({"POST"}, r"/v1/urls/uploads")
def upload_urls(app, request):
    user_id, _ = app.authenticate(request)
    objects = _member(_body_object(request), "uploadable_objects", list)
    answers = []
    for entry in objects:
        count = _member(entry, "parts_count", int, "uploadable_objects")
        if not 1 <= count <= MAX_PARTS:
            raise HttpError(400, f"parts_count must lie between 1 and {MAX_PARTS}")
        answers.append((str(uuid.uuid4()), request.overrides.get("parts_count", count)))
    if request.overrides.get("empty"):
        answers = []

    def store(execute):
        for upload_id, count in answers:
            execute("INSERT INTO cs_uploads(upload_id, user_id, parts_count) VALUES (?, ?, ?)",
                    (upload_id, user_id, count))
    app.state.transaction(store)
    return Response.json({"uploads": [
        {"upload_id": upload_id,
         "upload_parts": [{"part_number": n,
                           "url": _presigned(app, request, "PUT",
                                             f"/storage/uploads/{upload_id}/parts/{n}")}
                          for n in range(1, count + 1)]}
        for upload_id, count in answers]})


def _upload_owner(app, request):
    rows = app.state.query("SELECT user_id FROM cs_uploads WHERE upload_id = ?",
                           (request.match.group(1),))
    return rows[0][0] if rows else None


@router.route({"PUT"}, r"/storage/uploads/([0-9a-f-]{36})/parts/([0-9]{1,5})",
              stream_body=True, owner=_upload_owner)
def put_part(app, request):
    """Stores one part, streamed to a file, and answers its entity tag."""
    _check_signature(app, request)
    upload_id, part_number = request.match.group(1), int(request.match.group(2))
    rows = app.state.query("SELECT parts_count, object_id FROM cs_uploads WHERE upload_id = ?",
                           (upload_id,))
    if not rows:
        raise HttpError(404, "no such upload")
    if rows[0][1] is not None:
        raise HttpError(409, "upload is already complete")
    if not 1 <= part_number <= rows[0][0]:
        raise HttpError(400, "no such part number")
    path = _part_file(app, upload_id, part_number)
    size = request.stream.save_as(path, MAX_STREAMED_BODY)
    etag = '"' + request.stream.sha256.hexdigest()[:32] + '"'
    app.state.query(
        "INSERT INTO cs_parts(upload_id, part_number, etag, size) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(upload_id, part_number) DO UPDATE SET etag = excluded.etag, "
        "size = excluded.size", (upload_id, part_number, etag, size))
    return Response(200, b"", [("ETag", etag)])


def _complete_one(app, user_id, entry):
    """The object of one finished upload, and its locker when the object was made now (None when
    an earlier call made it)."""
    locker_id = _uuid_text(_member(entry, "locker_id", str, "creatable_objects"), "locker_id")
    upload_id = _member(entry, "upload_id", str, "creatable_objects")
    parts = _member(entry, "completed_upload_parts", list, "creatable_objects")
    _owned_locker(app, user_id, locker_id)
    rows = app.state.query(
        "SELECT user_id, parts_count, object_id FROM cs_uploads WHERE upload_id = ?",
        (upload_id,))
    if not rows:
        raise HttpError(404, "no such upload")
    owner, count, object_id = rows[0]
    if owner != user_id:
        raise HttpError(403, "upload is not yours")
    if object_id is not None:
        return object_id, None
    stored = {n: (etag, size) for n, etag, size in app.state.query(
        "SELECT part_number, etag, size FROM cs_parts WHERE upload_id = ?", (upload_id,))}
    numbers = []
    for part in parts:
        number = _member(part, "part_number", int, "completed_upload_parts")
        etag = _member(part, "etag", str, "completed_upload_parts")
        if number not in stored:
            raise HttpError(400, f"part {number} was never stored")
        if stored[number][0] != etag:
            raise HttpError(400, f"entity tag of part {number} does not match")
        numbers.append(number)
    if numbers != list(range(1, count + 1)):
        raise HttpError(400, f"the parts must be 1 to {count}, each once, in order")

    object_id = str(uuid.uuid4())
    target = _object_file(app, object_id)
    tmp = f"{target}.tmp"
    if count == 1:
        os.replace(_part_file(app, upload_id, 1), tmp)
    else:
        with open(tmp, "wb") as out:
            for n in numbers:
                with open(_part_file(app, upload_id, n), "rb") as f:
                    shutil.copyfileobj(f, out, 1 << 20)
    os.replace(tmp, target)
    shutil.rmtree(_folder(app, "parts", upload_id), ignore_errors=True)
    size = sum(stored[n][1] for n in numbers)

    def record(execute):
        execute("UPDATE cs_uploads SET object_id = ? WHERE upload_id = ?", (object_id, upload_id))
        execute("INSERT INTO cs_objects(object_id, locker_id, user_id, upload_id, size, "
                "created_at) VALUES (?, ?, ?, ?, ?, ?)",
                (object_id, locker_id, user_id, upload_id, size, _now_text()))
    app.state.transaction(record)
    return object_id, locker_id


def _holders(app, locker_id):
    """The users holding the locker: its owner and every member holding a key of its item."""
    owner = app.state.query("SELECT user_id FROM cs_lockers WHERE locker_id = ?", (locker_id,))
    members = app.state.query(
        "SELECT DISTINCT i.user_id FROM vaults_keys k JOIN vaults_identities i "
        "ON i.identity_key_id = k.identity_key_id WHERE k.item_id = ? ORDER BY i.user_id",
        (locker_id,))
    users = [owner[0][0]] if owner else []
    return users + [m[0] for m in members if m[0] not in users]


def _announce_sync(app, locker_ids):
    """Tells every installation of every holder of each locker to sync it. The event is the
    service's notice, not part of the upload: without a broker, or when publishing fails, the
    upload stands."""
    if notifications.broker.registered(app) is None:
        return
    for locker_id in dict.fromkeys(locker_ids):
        targets = notifications.installations(app, _holders(app, locker_id))
        try:
            notifications.publish_events(app, targets, notifications.SYNC_TYPE,
                                         {"locker_id": locker_id})
        except HttpError as e:
            print(f"emulator: sync event for {locker_id} not sent: {e.message}", file=sys.stderr)


@router.route({"POST"}, r"/v1/uploaded-objects")
def complete_uploads(app, request):
    user_id, _ = app.authenticate(request)
    entries = _member(_body_object(request), "creatable_objects", list)
    made = []
    changed = []
    for entry in entries:
        object_id, locker_id = _complete_one(app, user_id, entry)
        if locker_id is not None:
            changed.append(locker_id)
        upload_id, created_at = app.state.query(
            "SELECT upload_id, created_at FROM cs_objects WHERE object_id = ?", (object_id,))[0]
        made.append({"upload_id": upload_id, "uploaded_object_id": object_id,
                     "created_at": created_at})
    _announce_sync(app, changed)
    if request.overrides.get("empty"):
        made = []
    return Response.json({"uploaded_objects": made})


def _object_row(app, object_id):
    rows = app.state.query("SELECT locker_id, user_id, size FROM cs_objects WHERE object_id = ?",
                           (object_id,))
    return rows[0] if rows else None


@router.route({"POST"}, r"/v1/urls/downloads")
def download_urls(app, request):
    user_id, _ = app.authenticate(request)
    ids = _member(_body_object(request), "uploaded_object_ids", list)
    answers = []
    for value in ids:
        object_id = _uuid_text(value, "an uploaded object id")
        row = _object_row(app, object_id)
        if row is None:
            raise HttpError(404, f"no object {object_id}")
        _readable_locker(app, user_id, row[0])
        answers.append({"uploaded_object_id": object_id,
                        "url": _presigned(app, request, "GET", f"/storage/objects/{object_id}")})
    return Response.json({"downloads": answers})


def _object_owner(app, request):
    row = _object_row(app, request.match.group(1))
    return row[1] if row else None


@router.route({"GET"}, r"/storage/objects/([0-9a-f-]{36})", owner=_object_owner)
def get_object(app, request):
    """The object's bytes, streamed from its file."""
    _check_signature(app, request)
    object_id = request.match.group(1)
    if _object_row(app, object_id) is None:
        raise HttpError(404, "no such object")
    return Response.from_file(_object_file(app, object_id))


def _page_path(locker_id, limit, after):
    return f"/v1/uploaded-objects?locker_id={locker_id}&limit={limit}&after={after}"


@router.route({"GET"}, r"/v1/uploaded-objects")
def list_objects(app, request):
    user_id, _ = app.authenticate(request)
    locker_id = _uuid_text(request.params.get("locker_id"), "locker_id")
    limit = request.int_param("limit", MAX_PAGE, 1, MAX_PAGE)
    after = request.params.get("after", "")
    if after:
        _uuid_text(after, "after")
    _, seeded = _readable_locker(app, user_id, locker_id)
    size = min(limit, request.overrides.get("page_size", seeded or limit))
    rows = app.state.query(
        "SELECT object_id, created_at, nextcloud_path FROM cs_objects "
        "WHERE locker_id = ? AND object_id > ? ORDER BY object_id LIMIT ?",
        (locker_id, after, size + 1))
    items = [{"uploaded_object_id": r[0], "created_at": r[1], "nextcloud_path": r[2]}
             for r in rows[:size]]
    next_page = _page_path(locker_id, limit, rows[size - 1][0]) if len(rows) > size else None
    next_page = request.overrides.get("next", next_page)
    return Response.json({"items": items, "next": next_page})


@router.route({"DELETE"}, r"/v1/uploaded-objects")
def delete_objects(app, request):
    user_id, _ = app.authenticate(request)
    ids_text, locker_id = request.params.get("object_ids"), request.params.get("locker_id")
    if (ids_text is None) == (locker_id is None):
        raise HttpError(400, "give either object_ids or locker_id")
    if locker_id is not None:
        _owned_locker(app, user_id, _uuid_text(locker_id, "locker_id"))
        doomed = [r[0] for r in app.state.query(
            "SELECT object_id FROM cs_objects WHERE locker_id = ?", (locker_id,))]
    else:
        ids = ids_text.split(",")
        if not 1 <= len(ids) <= MAX_DELETE:
            raise HttpError(400, f"give 1 to {MAX_DELETE} object ids")
        doomed = []
        for object_id in ids:
            row = _object_row(app, _uuid_text(object_id, "an object id"))
            if row is None:
                continue
            _owned_locker(app, user_id, row[0])
            doomed.append(object_id)

    def forget(execute):
        for object_id in doomed:
            execute("DELETE FROM cs_objects WHERE object_id = ?", (object_id,))
    app.state.transaction(forget)
    for object_id in doomed:
        try:
            os.remove(_object_file(app, object_id))
        except FileNotFoundError:
            pass
    return Response(204)


# control

@router.route({"POST"}, r"/_emulator/cloudstorage/lockers")
def seed_locker(app, request):
    body = _body_object(request)
    locker_id = _uuid_text(body.get("locker_id"), "locker_id")
    user_id = _member(body, "user_id", str)
    page_size = body.get("page_size")
    if page_size is not None and (not isinstance(page_size, int) or page_size < 1):
        raise HttpError(400, "page_size must be a positive number")
    app.state.query(
        "INSERT INTO cs_lockers(locker_id, user_id, page_size) VALUES (?, ?, ?) "
        "ON CONFLICT(locker_id) DO UPDATE SET user_id = excluded.user_id, "
        "page_size = excluded.page_size", (locker_id, user_id, page_size))
    return Response.json({"locker_id": locker_id, "user_id": user_id}, 201)


@router.route({"POST"}, r"/_emulator/cloudstorage/quotas")
def seed_quota(app, request):
    body = _body_object(request)
    user_id = _member(body, "user_id", str)
    limit = _member(body, "limit", int)
    app.state.query(
        "INSERT INTO cs_quotas(user_id, limit_bytes) VALUES (?, ?) "
        "ON CONFLICT(user_id) DO UPDATE SET limit_bytes = excluded.limit_bytes", (user_id, limit))
    return Response.json({"user_id": user_id, "limit": limit}, 201)


@router.route({"POST"}, r"/_emulator/cloudstorage/objects")
def seed_objects(app, request):
    """Stores `count` objects (default 1) with the same content; answers their ids."""
    body = _body_object(request)
    locker_id = _uuid_text(body.get("locker_id"), "locker_id")
    owner = seeded_locker_owner(app, locker_id)
    count = body.get("count", 1)
    if not isinstance(count, int) or not 1 <= count <= 10000:
        raise HttpError(400, "count must lie between 1 and 10000")
    if count > 1 and "object_id" in body:
        raise HttpError(400, "object_id names one object")
    try:
        content = base64.b64decode(body.get("content_base64", ""), validate=True)
    except ValueError:
        raise HttpError(400, "content_base64 is not Base64")
    path = body.get("nextcloud_path")
    if path is not None and not isinstance(path, str):
        raise HttpError(400, "nextcloud_path must be a string")
    created_at = body.get("created_at", _now_text())
    ids = [_uuid_text(body.get("object_id", str(uuid.uuid4())), "object_id")
           for _ in range(count)]
    store_seeded_objects(app, locker_id, owner, ids, content, path, created_at)
    return Response.json({"uploaded_object_id": ids[0], "uploaded_object_ids": ids,
                          "created_at": created_at}, 201)


def seeded_locker_owner(app, locker_id):
    """The owner of a seeded locker; 404 when the locker was not seeded."""
    rows = app.state.query("SELECT user_id FROM cs_lockers WHERE locker_id = ?", (locker_id,))
    if not rows:
        raise HttpError(404, "seed the locker first")
    return rows[0][0]


def store_seeded_objects(app, locker_id, user_id, ids, content, path, created_at):
    """Stores one object of that content under each id; 409 when an id is taken."""
    taken = [i for i in ids if _object_row(app, i) is not None]
    if taken:
        raise HttpError(409, f"object {taken[0]} exists")
    for object_id in ids:
        with open(_object_file(app, object_id), "wb") as f:
            f.write(content)

    def record(execute):
        for object_id in ids:
            execute("INSERT INTO cs_objects(object_id, locker_id, user_id, size, created_at, "
                    "nextcloud_path) VALUES (?, ?, ?, ?, ?, ?)",
                    (object_id, locker_id, user_id, len(content), created_at, path))
    app.state.transaction(record)


@router.route({"GET"}, r"/_emulator/cloudstorage/objects/([0-9a-f-]{36})")
def inspect_object(app, request):
    object_id = request.match.group(1)
    row = _object_row(app, object_id)
    if row is None:
        raise HttpError(404, "no such object")
    digest = hashlib.sha256()
    with open(_object_file(app, object_id), "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            digest.update(piece)
    return Response.json({"locker_id": row[0], "user_id": row[1], "size": row[2],
                          "sha256": digest.hexdigest()})
