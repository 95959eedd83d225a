"""The software-update feed and its packages.

A release record names a Debian package and carries an Ed25519 signature, made with the
emulator's own key (kept in the state folder; its public key is `updates_public_key=` of
emulator.info), over "cofferix-update\\n" + version + "\\n" + build + "\\n" + size + "\\n" + sha256
+ "\\n" + platform + "\\n" + expires: the platform the package is for ("linux/amd64") and the UTC
time "YYYY-MM-DDTHH:MM:SSZ" after which the record is stale (30 days after publishing unless
given), so that a record cannot be replayed to another platform or long after it was withdrawn.

Service:
  GET [/channels/<name>]/linux/amd64/appcast.json
       the channel's newest release {"version","build","url","size","sha256","platform",
       "expires","signature","releaseNotesURL"}, or 204 when nothing is published
  GET /packages/<name>.deb   the package, streamed from the state folder
Control:
  POST /_emulator/updates/publish?version=V&build=B[&channel=C][&tamper=signature|hash|size]
                                  [&platform=P][&expires=T]
       the body is the package file; answers the record, signed for that platform and expiry. `tamper` publishes a broken record:
       a changed signature byte, or a sha256 or size other than the package's (then signed as
       published, so only the download shows the fault)
  DELETE /_emulator/updates[?channel=C]   withdraws every release of the channel

Channels keep tests that run at the same time apart; the default channel is the empty name.
"""

import base64
import datetime
import hashlib
import os
import re
import uuid

import nacl.signing

from .app import router
from .server import MAX_STREAMED_BODY, HttpError, Response
from .state import register_schema, secret_file

KEY_FILE = "updates-signing.key"
_PACKAGES = "update-packages"
_VERSION = re.compile(r"[0-9]{1,6}(\.[0-9]{1,6}){0,3}\Z")
_BUILD = re.compile(r"[0-9]{1,9}\Z")
_CHANNEL = re.compile(r"[A-Za-z0-9_-]{1,64}\Z")
_PACKAGE = re.compile(r"[A-Za-z0-9._-]{1,128}\Z")
_TAMPER = ("signature", "hash", "size")
_PLATFORM = re.compile(r"[a-z0-9_]{1,16}/[a-z0-9_]{1,16}\Z")
_TIME = re.compile(r"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\Z")
_LIFETIME = datetime.timedelta(days=30)

_SCHEMA = """
CREATE TABLE IF NOT EXISTS update_releases (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    channel   TEXT NOT NULL,
    version   TEXT NOT NULL,
    build     TEXT NOT NULL,
    package   TEXT NOT NULL,
    size      INTEGER NOT NULL,
    sha256    TEXT NOT NULL,
    signature TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS update_releases_channel ON update_releases(channel);
-- The signed terms of a release; a release of an older state folder has none and is not served.
CREATE TABLE IF NOT EXISTS update_release_terms (
    release_id INTEGER PRIMARY KEY REFERENCES update_releases(id),
    platform   TEXT NOT NULL,
    expires    TEXT NOT NULL
);
"""

register_schema(_SCHEMA)

def signing_key(state_dir):
    """The emulator's update key, made on first use and kept."""
    seed = secret_file(state_dir, KEY_FILE, lambda: os.urandom(32))
    if len(seed) != 32:
        raise RuntimeError(f"{KEY_FILE} does not hold a 32-byte key")
    return nacl.signing.SigningKey(seed)


def public_key_text(state_dir):
    return base64.b64encode(bytes(signing_key(state_dir).verify_key)).decode("ascii")


def signed_text(version, build, size, sha256, platform, expires):
    return f"cofferix-update\n{version}\n{build}\n{size}\n{sha256}\n{platform}\n{expires}"


def _channel(request):
    name = request.params.get("channel", "")
    if name and not _CHANNEL.match(name):
        raise HttpError(400, "channel must be 1 to 64 letters, digits, '_' or '-'")
    return name


def _packages_dir(app):
    path = os.path.join(app.paths["state_dir"], _PACKAGES)
    os.makedirs(path, mode=0o700, exist_ok=True)
    return path


def _record(app, row):
    version, build, package, size, sha256, signature, platform, expires = row
    return {"version": version, "build": build, "url": f"{app.origin}/packages/{package}",
            "size": size, "sha256": sha256, "platform": platform, "expires": expires,
            "signature": signature,
            # A real feed links the notes of each release; no page is served for them here.
            "releaseNotesURL": f"{app.origin}/release-notes/{version}.html"}


@router.route({"POST"}, r"/_emulator/updates/publish", stream_body=True)
def publish(app, request):
    version, build = request.params.get("version", ""), request.params.get("build", "")
    if not _VERSION.match(version):
        raise HttpError(400, "version must be one to four dot-separated numbers")
    if not _BUILD.match(build):
        raise HttpError(400, "build must be a number")
    channel = _channel(request)
    tamper = request.params.get("tamper")
    if tamper is not None and tamper not in _TAMPER:
        raise HttpError(400, f"tamper must be one of {list(_TAMPER)}")
    platform = request.params.get("platform", "linux/amd64")
    if not _PLATFORM.match(platform):
        raise HttpError(400, "platform must be <system>/<architecture>")
    expires = request.params.get("expires")
    if expires is None:
        expires = (datetime.datetime.now(datetime.timezone.utc) + _LIFETIME).strftime(
            "%Y-%m-%dT%H:%M:%SZ")
    elif not _TIME.match(expires):
        raise HttpError(400, "expires must be a UTC time YYYY-MM-DDTHH:MM:SSZ")
    package = f"cofferix_{version}-{build}_{uuid.uuid4().hex[:12]}_amd64.deb"
    path = os.path.join(_packages_dir(app), package)
    size = request.stream.save_as(path, MAX_STREAMED_BODY)
    sha256 = request.stream.sha256.hexdigest()
    if tamper == "hash":
        sha256 = hashlib.sha256(b"not the package" + os.urandom(8)).hexdigest()
    elif tamper == "size":
        size += 1
    signature = signing_key(app.paths["state_dir"]).sign(
        signed_text(version, build, size, sha256, platform, expires).encode("utf-8")).signature
    if tamper == "signature":
        signature = bytes([signature[0] ^ 0x01]) + signature[1:]
    row = (version, build, package, size, sha256, base64.b64encode(signature).decode("ascii"))

    def insert(execute):
        execute("INSERT INTO update_releases(channel, version, build, package, size, sha256, "
                "signature) VALUES (?, ?, ?, ?, ?, ?, ?)", (channel, *row))
        execute("INSERT INTO update_release_terms(release_id, platform, expires) "
                "VALUES (last_insert_rowid(), ?, ?)", (platform, expires))

    app.state.transaction(insert)
    return Response.json(_record(app, (*row, platform, expires)), 201)


@router.route({"DELETE"}, r"/_emulator/updates")
def withdraw(app, request):
    channel = _channel(request)

    def delete(execute):
        execute("DELETE FROM update_release_terms WHERE release_id IN "
                "(SELECT id FROM update_releases WHERE channel = ?)", (channel,))
        execute("DELETE FROM update_releases WHERE channel = ?", (channel,))

    app.state.transaction(delete)
    return Response(204)


@router.route({"GET"}, r"(?:/channels/([^/]+))?/linux/amd64/appcast\.json")
def appcast(app, request):
    channel = request.match.group(1) or ""
    if channel and not _CHANNEL.match(channel):
        raise HttpError(404, "no such channel")
    # The newest release is the one published last, as a feed lists what went out latest.
    rows = app.state.query(
        "SELECT version, build, package, size, sha256, signature, platform, expires "
        "FROM update_releases JOIN update_release_terms ON release_id = id "
        "WHERE channel = ? ORDER BY id DESC LIMIT 1", (channel,))
    if not rows:
        return Response(204)
    return Response.json(_record(app, rows[0]))


@router.route({"GET"}, r"/packages/([^/]+)")
def package(app, request):
    name = request.match.group(1)
    if not _PACKAGE.match(name) or not name.endswith(".deb"):
        raise HttpError(404, "no such package")
    path = os.path.join(_packages_dir(app), name)
    if not os.path.isfile(path):
        raise HttpError(404, "no such package")
    return Response.from_file(path, "application/vnd.debian.binary-package")
