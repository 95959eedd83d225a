"""Objects of earlier locker generations: seeded by the emulator, read back through the ordinary
cloud-storage API, and opened here with the test's own private key and its own reading of the
formats (the core's reader is tested against the emulator elsewhere)."""

import base64
import json
import os
import struct
import sys
import unittest
import uuid
import zlib

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_cloudstorage import call, relative  # noqa: E402
from test_emulator import request  # noqa: E402

OAEP = padding.OAEP(mgf=padding.MGF1(hashes.SHA256()), algorithm=hashes.SHA256(), label=None)


def key_pair():
    private = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    pem = private.public_key().public_bytes(serialization.Encoding.PEM,
                                            serialization.PublicFormat.SubjectPublicKeyInfo)
    return private, pem.decode()


PRIVATE, PUBLIC_PEM = key_pair()
OTHER_PRIVATE, OTHER_PUBLIC_PEM = key_pair()


def read_first_generation(data, private):
    """(decrypted metadata, plain content) of a first-generation file."""
    (magic_length,) = struct.unpack_from(">I", data, 0)
    assert data[4:4 + magic_length].decode("utf-16-be") == "CX01"
    at = 4 + magic_length
    (block_length,) = struct.unpack_from(">I", data, at)
    block = data[at + 4:at + 4 + block_length]
    (declared,) = struct.unpack_from(">I", block, 0)
    document = zlib.decompress(block[4:])
    assert len(document) == declared
    doc = json.loads(document)
    entry = doc["file"]
    wrapped = doc["metadata"]["metadataKeys"][str(entry.get("metadataKey", 0))]
    metadata_key = private.decrypt(base64.b64decode(wrapped), OAEP)
    encrypted = entry["encrypted"]
    assert encrypted[-28:-24] == "fA=="
    plain = AESGCM(metadata_key).decrypt(base64.b64decode(encrypted[-24:]),
                                         base64.b64decode(encrypted[:-28]), None)
    fields = json.loads(base64.b64decode(plain))
    sealed = data[at + 4 + block_length:]
    assert base64.b64decode(entry["authenticationTag"]) == sealed[-16:]
    content = AESGCM(base64.b64decode(fields["key"])).decrypt(
        base64.b64decode(entry["initializationVector"]), sealed, None)
    return fields, content


class LegacyObjectsTest(unittest.TestCase):
    def setUp(self):
        self.user, self.token = f"u-{uuid.uuid4()}", f"t-{uuid.uuid4()}"
        self.locker = str(uuid.uuid4())
        call("POST", "/_emulator/tokens", {"token": self.token, "user_id": self.user})
        call("POST", "/_emulator/cloudstorage/lockers",
             {"locker_id": self.locker, "user_id": self.user})

    def seed_v1(self, content, **extra):
        return call("POST", "/_emulator/cloudstorage/legacy/v1-objects",
                    {"locker_id": self.locker, "public_key_pem": PUBLIC_PEM,
                     "content_base64": base64.b64encode(content).decode(), **extra})

    def download(self, object_id):
        status, reply = call("POST", "/v1/urls/downloads",
                             {"uploaded_object_ids": [object_id]}, self.token)
        self.assertEqual(status, 200)
        status, _, body = request("GET", relative(reply["downloads"][0]["url"]))
        self.assertEqual(status, 200)
        return body

    def listed(self):
        status, reply = call("GET", f"/v1/uploaded-objects?locker_id={self.locker}&limit=100",
                             token=self.token)
        self.assertEqual(status, 200)
        return {i["uploaded_object_id"]: i["nextcloud_path"] for i in reply["items"]}

    def test_first_generation_files_open_with_the_users_key_and_carry_their_path(self):
        made = {}
        for path, content in (("Documents/report.pdf", os.urandom(5000)),
                              ("empty.txt", b""), ("a/b/4096", os.urandom(4096))):
            status, reply = self.seed_v1(content, nextcloud_path=path, mimetype="text/plain")
            self.assertEqual(status, 201)
            made[reply["uploaded_object_id"]] = (path, content)
        self.assertEqual(self.listed(), {i: p for i, (p, _) in made.items()})
        for object_id, (path, content) in made.items():
            fields, plain = read_first_generation(self.download(object_id), PRIVATE)
            self.assertEqual(plain, content)
            self.assertEqual(fields["originalFilename"], path.rsplit("/", 1)[-1])
            self.assertEqual(fields["mimetype"], "text/plain")

    def test_an_object_without_a_path_and_a_chosen_key_index(self):
        object_id = str(uuid.uuid4())
        status, _ = self.seed_v1(b"x", object_id=object_id, metadata_key_index=3)
        self.assertEqual(status, 201)
        self.assertEqual(self.listed(), {object_id: None})
        data = self.download(object_id)
        self.assertEqual(read_first_generation(data, PRIVATE)[1], b"x")
        with self.assertRaises(ValueError):  # sealed for this user's key only
            read_first_generation(data, OTHER_PRIVATE)

    def test_second_generation_metadata_object(self):
        tree = {"version": 1, "nodes": [{"id": str(uuid.uuid4()), "name": "root"}]}
        status, reply = call("POST", "/_emulator/cloudstorage/legacy/v2-metadata",
                             {"locker_id": self.locker, "tree": tree,
                              "public_keys_pem": [OTHER_PUBLIC_PEM, PUBLIC_PEM]})
        self.assertEqual(status, 201)
        object_id = reply["uploaded_object_id"]
        self.assertEqual(object_id, str(uuid.uuid3(uuid.UUID(self.locker), "tree")))
        self.assertEqual(self.listed(), {object_id: None})
        doc = json.loads(self.download(object_id))
        self.assertEqual(len(doc["key"]), 2)
        with self.assertRaises(ValueError):  # the first entry is for another key
            PRIVATE.decrypt(base64.b64decode(doc["key"][0]), OAEP)
        key = PRIVATE.decrypt(base64.b64decode(doc["key"][1]), OAEP)
        self.assertEqual(len(key), 32)
        iv, tag = base64.b64decode(doc["iv"]), base64.b64decode(doc["tag"])
        self.assertEqual((len(iv), len(tag)), (16, 16))
        plain = AESGCM(key).decrypt(iv, base64.b64decode(doc["metadata"]) + tag, None)
        self.assertEqual(json.loads(plain), tree)
        # One metadata object per locker.
        self.assertEqual(call("POST", "/_emulator/cloudstorage/legacy/v2-metadata",
                              {"locker_id": self.locker, "tree": tree,
                               "public_keys_pem": [PUBLIC_PEM]})[0], 409)

    def test_bad_seeds_are_refused(self):
        self.assertEqual(self.seed_v1(b"x", public_key_pem="not a key")[0], 400)
        self.assertEqual(self.seed_v1(b"x", nextcloud_path=3)[0], 400)
        self.assertEqual(self.seed_v1(b"x", metadata_key_index="1")[0], 400)
        status, _ = call("POST", "/_emulator/cloudstorage/legacy/v1-objects",
                         {"locker_id": str(uuid.uuid4()), "public_key_pem": PUBLIC_PEM,
                          "content_base64": ""})
        self.assertEqual(status, 404)
        for keys in ([], ["not a key"], PUBLIC_PEM):
            status, _ = call("POST", "/_emulator/cloudstorage/legacy/v2-metadata",
                             {"locker_id": self.locker, "tree": {}, "public_keys_pem": keys})
            self.assertEqual(status, 400)
        self.assertEqual(self.listed(), {})


if __name__ == "__main__":
    unittest.main()
