"""Objects that lockers of earlier generations left in the cloud storage, for migration tests.

The cloud-storage service itself only stores bytes. These control endpoints build the bytes that a
first-generation client and a second-generation client wrote, sealed for the RSA public key (PEM)
the test passes, and store them like any seeded object (cloudstorage.py), so that they are listed,
handed out and downloaded through the ordinary API. Every key, IV and nonce is fresh per object.

Control:
  POST /_emulator/cloudstorage/legacy/v1-objects
       {"locker_id","public_key_pem","content_base64"[,"nextcloud_path","object_id",
        "original_filename","mimetype","metadata_key_index"]}
       a first-generation file ("CX01") of the content; answers {"uploaded_object_id"}
  POST /_emulator/cloudstorage/legacy/v2-metadata
       {"locker_id","public_keys_pem":[...],"tree":{...}}
       a second-generation locker's metadata object: the tree JSON under AES-256-GCM, its key
       wrapped once per public key in that order; its id is the UUID (version 3) of "tree" in the
       locker id's name space. Answers {"uploaded_object_id"}

First-generation file, all integers big-endian: the magic "CX01" as Qt serialises a text (byte
length, then UTF-16BE), the metadata block as Qt serialises a byte array (length, then bytes)
holding Qt's compressed form (uncompressed length, then a zlib stream) of the metadata JSON, then
the content under AES-128-GCM and its 16-byte tag. The metadata JSON's "file"."encrypted" is
Base64(ciphertext + tag) + "fA==" + Base64(IV) of Base64(the decrypted metadata JSON) under the
16-byte metadata key, which "metadata"."metadataKeys" holds RSA-OAEP (SHA-256) wrapped.
"""

import base64
import json
import os
import struct
import uuid
import zlib

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

from .app import router
from .cloudstorage import (_body_object, _member, _now_text, _uuid_text, seeded_locker_owner,
                           store_seeded_objects)
from .server import HttpError, Response

_OAEP = padding.OAEP(mgf=padding.MGF1(hashes.SHA256()), algorithm=hashes.SHA256(), label=None)


def _b64(data):
    return base64.b64encode(data).decode("ascii")


def _public_key(text, what):
    if not isinstance(text, str):
        raise HttpError(400, f"{what} must be a PEM text")
    try:
        key = serialization.load_pem_public_key(text.encode())
    except ValueError:
        raise HttpError(400, f"{what} is not a PEM public key")
    if not isinstance(key, rsa.RSAPublicKey):
        raise HttpError(400, f"{what} is not an RSA key")
    return key


def _qt_text(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def _qt_bytes(data):
    return struct.pack(">I", len(data)) + data


def _qt_compressed(data):
    return struct.pack(">I", len(data)) + zlib.compress(data)


def first_generation_file(public_key, content, original_filename, encrypted_filename, mimetype,
                          index):
    content_key, content_iv = os.urandom(16), os.urandom(16)
    metadata_key, metadata_iv = os.urandom(16), os.urandom(16)
    sealed_content = AESGCM(content_key).encrypt(content_iv, content, None)
    decrypted = json.dumps({"originalFilename": original_filename,
                            "encryptedFilename": encrypted_filename, "key": _b64(content_key),
                            "mimetype": mimetype, "version": 1}).encode()
    sealed_metadata = AESGCM(metadata_key).encrypt(metadata_iv, _b64(decrypted).encode(), None)
    document = {
        "metadata": {"metadataKeys": {str(index): _b64(public_key.encrypt(metadata_key, _OAEP))}},
        "file": {"metadataKey": index, "authenticationTag": _b64(sealed_content[-16:]),
                 "initializationVector": _b64(content_iv),
                 "encrypted": _b64(sealed_metadata) + "fA==" + _b64(metadata_iv)},
    }
    block = _qt_compressed(json.dumps(document).encode())
    return _qt_text("CX01") + _qt_bytes(block) + sealed_content


def tree_metadata_object(public_keys, tree):
    key, iv = os.urandom(32), os.urandom(16)
    sealed = AESGCM(key).encrypt(iv, json.dumps(tree).encode(), None)
    return json.dumps({"key": [_b64(k.encrypt(key, _OAEP)) for k in public_keys], "iv": _b64(iv),
                       "tag": _b64(sealed[-16:]), "metadata": _b64(sealed[:-16])}).encode()


def tree_object_id(locker_id):
    return str(uuid.uuid3(uuid.UUID(locker_id), "tree"))


@router.route({"POST"}, r"/_emulator/cloudstorage/legacy/v1-objects")
def seed_first_generation_object(app, request):
    body = _body_object(request)
    locker_id = _uuid_text(body.get("locker_id"), "locker_id")
    owner = seeded_locker_owner(app, locker_id)
    public_key = _public_key(body.get("public_key_pem"), "public_key_pem")
    try:
        content = base64.b64decode(_member(body, "content_base64", str), validate=True)
    except ValueError:
        raise HttpError(400, "content_base64 is not Base64")
    path = body.get("nextcloud_path")
    if path is not None and not isinstance(path, str):
        raise HttpError(400, "nextcloud_path must be a string")
    index = body.get("metadata_key_index", 0)
    if not isinstance(index, int) or isinstance(index, bool):
        raise HttpError(400, "metadata_key_index must be a number")
    object_id = _uuid_text(body.get("object_id", str(uuid.uuid4())), "object_id")
    name = path.rsplit("/", 1)[-1] if path else object_id
    data = first_generation_file(public_key, content, body.get("original_filename", name),
                                 object_id, body.get("mimetype", "application/octet-stream"),
                                 index)
    store_seeded_objects(app, locker_id, owner, [object_id], data, path, _now_text())
    return Response.json({"uploaded_object_id": object_id}, 201)


@router.route({"POST"}, r"/_emulator/cloudstorage/legacy/v2-metadata")
def seed_tree_metadata_object(app, request):
    body = _body_object(request)
    locker_id = _uuid_text(body.get("locker_id"), "locker_id")
    owner = seeded_locker_owner(app, locker_id)
    keys = [_public_key(k, "public_keys_pem")
            for k in _member(body, "public_keys_pem", list)]
    if not keys:
        raise HttpError(400, "public_keys_pem must name at least one key")
    tree = _member(body, "tree", dict)
    object_id = tree_object_id(locker_id)
    store_seeded_objects(app, locker_id, owner, [object_id], tree_metadata_object(keys, tree),
                         None, _now_text())
    return Response.json({"uploaded_object_id": object_id}, 201)
