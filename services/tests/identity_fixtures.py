"""Accounts with identities for the tests of the identity, item and share services."""

import base64
import json
import os
import sys
import time
import uuid

from nacl.signing import SigningKey

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_emulator import request  # noqa: E402


def b64(data):
    return base64.b64encode(data).decode()


def call(method, target, body=None, token=None, headers=(), raw=None):
    sent = ["Content-Type: application/json", *headers]
    if token is not None:
        sent.append(f"Authorization: Bearer token:{token}")
    data = raw if raw is not None else json.dumps(body).encode() if body is not None else b""
    status, _, answer = request(method, target, sent, data)
    try:
        return status, json.loads(answer) if answer else None
    except ValueError:
        return status, answer


class Person:
    """An account; with `identity`, also an identity whose keys the test holds."""

    def __init__(self, identity=True, **fields):
        status, account = call("POST", "/_emulator/accounts",
                               {"email": f"{uuid.uuid4().hex}@example.com", **fields})
        assert status == 201, account
        self.number, self.uuid = account["user_id"], account["uuid"]
        self.email, self.token = account["email"], account["token"]
        self.key = SigningKey.generate()
        self.key_id = str(uuid.uuid4())
        if identity:
            status, answer = call("POST", "/_emulator/identities", {
                "user_id": self.number,
                "identity": {"keys": [self.key_record()]}})
            assert status == 201, answer

    def public_key(self):
        return b64(bytes(self.key.verify_key))

    def sign(self, text):
        return b64(self.key.sign(text.encode()).signature)

    def key_record(self, encrypted_private_key="cHJpdmF0ZQ==", encrypted_recovery_key="cmVj"):
        return {"identity_key_id": self.key_id, "public_key": self.public_key(),
                "encrypted_private_key": encrypted_private_key,
                "encrypted_recovery_key": encrypted_recovery_key,
                "private_signature": self.sign(encrypted_private_key),
                "recovery_signature": self.sign(encrypted_recovery_key),
                "salt": b64(os.urandom(16)), "dek_info": "XChaCha20-Poly1305-IETF",
                "version": "1.2.0"}

    def call(self, method, target, body=None, headers=(), raw=None):
        return call(method, target, body, self.token, headers, raw)


class Item:
    """A folder item of `owner`, created through the service with its own key pair; filed in
    the item `folder` when given."""

    def __init__(self, owner, item_type="folder", secret=False, folder=None):
        self.id = str(uuid.uuid4())
        self.key = SigningKey.generate()
        self.secret_key = SigningKey.generate()
        value = b64(b"value-" + self.id.encode())
        sealed = b64(b"sealed-key")
        item = {"item_id": self.id, "value": value, "encrypted_value_key": b64(b"vk"),
                "type": item_type, "public_key": b64(bytes(self.key.verify_key)),
                "value_signature": self.sign(value), "editor_signature": owner.sign(value),
                "dek_info": "XChaCha20-Poly1305-IETF", "version": "1.2.0",
                "value_version": "1",
                "item_key": {"identity_key_id": owner.key_id,
                             "encrypted_item_private_key": sealed,
                             "item_signature": self.sign(sealed),
                             "sharer_signature": owner.sign(sealed),
                             "dek_info": "XChaCha20-Poly1305-IETF", "version": "1.2.0"}}
        if folder is not None:
            item["item_key"]["folder_id"] = folder.id
        if secret:
            text = b64(b"secret")
            item.update({"secret": text, "secret_version": "1",
                         "encrypted_secret_key": b64(b"sk"),
                         "secret_public_key": b64(bytes(self.secret_key.verify_key)),
                         "secret_signature": b64(self.secret_key.sign(text.encode()).signature),
                         "secret_editor_signature": owner.sign(text),
                         "value_secret_signature": self.sign(text)})
        status, answer = owner.call("POST", "/v2/users/identities/items", [item])
        assert status == 201, answer

    def sign(self, text):
        return b64(self.key.sign(text.encode()).signature)

    def grant(self, owner, recipient):
        sealed = b64(b"sealed-for-" + recipient.key_id.encode())
        return {"email": recipient.email, "identity_key_id": recipient.key_id,
                "encrypted_item_private_key": sealed, "item_signature": self.sign(sealed),
                "sharer_signature": owner.sign(sealed), "dek_info": "XChaCha20-Poly1305-IETF",
                "version": "1.2.0"}

    def share(self, owner, recipients=(), pending=()):
        model = {"item_id": self.id, "sharer_identity_key_id": owner.key_id,
                 "sharer_email": owner.email, "locker_name": "Locker",
                 "keys": [self.grant(owner, r) for r in recipients],
                 "pending": [{"email": e, "signature": owner.sign(e + self.id),
                              "dek_info": "XChaCha20-Poly1305-IETF", "version": "1.2.0"}
                             for e in pending]}
        return owner.call("POST", "/v2/users/identities/items/share", [model])


def action(person, action_word, item_id, stamp=None, signed_action=None):
    """The timestamp header and the signature of one share action."""
    stamp = stamp if stamp is not None else str(int(time.time() * 1000))
    signature = person.sign(stamp + (signed_action or action_word) + item_id)
    return [f"X-Authorization-Timestamp: {stamp}"], signature
