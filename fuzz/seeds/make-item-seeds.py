#!/usr/bin/env python3
# Writes the seeds of the item targets that need genuine signatures and sealed boxes: items
# sealed to the fixed identity of FixedIdentity.h (seed 0x5a * 32), made with libsodium.
# Run from the repository root: fuzz/seeds/make-item-seeds.py
import base64, ctypes, json, os

na = ctypes.CDLL("libsodium.so.23")
assert na.sodium_init() >= 0
b64 = lambda b: base64.b64encode(bytes(b)).decode()


def buf(n):
    return ctypes.create_string_buffer(n)


def sign_pair(seed):
    pk, sk = buf(32), buf(64)
    na.crypto_sign_seed_keypair(pk, sk, bytes(seed))
    return pk.raw, sk.raw


def sign(sk, text):
    sig = buf(64)
    na.crypto_sign_detached(sig, None, text.encode(), ctypes.c_ulonglong(len(text)), sk)
    return sig.raw


def box_public(ed_pk):
    out = buf(32)
    na.crypto_sign_ed25519_pk_to_curve25519(out, ed_pk)
    return out.raw


def seal(recipient_ed_pk, message):
    out = buf(len(message) + 48)
    na.crypto_box_seal(out, message, ctypes.c_ulonglong(len(message)), box_public(recipient_ed_pk))
    return out.raw


def xchacha(key, plain):
    nonce = os.urandom(24)
    out = buf(len(plain) + 16)
    written = ctypes.c_ulonglong(0)
    na.crypto_aead_xchacha20poly1305_ietf_encrypt(out, ctypes.byref(written), plain,
                                                  ctypes.c_ulonglong(len(plain)), None,
                                                  ctypes.c_ulonglong(0), None, nonce, key)
    return nonce + out.raw


IDENTITY_KEY_ID = "7c9e6679-7425-40de-944b-e07fc1f90ae7"
OTHER_KEY_ID = "16fd2706-8baf-433b-82eb-8c7fada847da"
identity_pk, identity_sk = sign_pair(b"\x5a" * 32)


def item(item_id, value, item_type="item", shared=False):
    item_pk, item_sk = sign_pair(os.urandom(32))
    sharer_pk, sharer_sk = (sign_pair(os.urandom(32)) if shared else (identity_pk, identity_sk))
    sharer_id = OTHER_KEY_ID if shared else IDENTITY_KEY_ID
    encrypted_private = b64(seal(identity_pk, item_sk))
    value_key = os.urandom(32)
    value_text = b64(xchacha(value_key, value))
    key = {
        "identity_key_id": IDENTITY_KEY_ID, "sharer_email": "owner@example.com",
        "sharer_identity_key_id": sharer_id, "encrypted_item_private_key": encrypted_private,
        "status": "accepted", "item_signature": b64(sign(item_sk, encrypted_private)),
        "sharer_signature": b64(sign(sharer_sk, encrypted_private)), "dek_info": "x",
        "version": "1.2.0", "updated_at": "2026-12-01 10:00:00.000001", "item_acls": ["owner"],
        "sharer_user_id": 42,
    }
    keys = [dict(key, identity_key_id=sharer_id, public_key=b64(sharer_pk))] if shared else []
    return {
        "item_id": item_id, "value": value_text,
        "encrypted_value_key": b64(seal(item_pk, value_key)), "type": item_type,
        "public_key": b64(item_pk), "value_signature": b64(sign(item_sk, value_text)),
        "editor_signature": b64(sign(identity_sk, value_text)), "dek_info": "x",
        "version": "1.2.0", "value_version": "2026-12-01 10:00:00.000001",
        "updated_at": "2026-12-01 10:00:00.000002", "last_used_at": "2026-12-01 10:00:00.000004",
        "item_key": key, "keys": keys, "pending_shares": [],
        "editor_identity_key_id": IDENTITY_KEY_ID, "secret_version": "",
    }


LOCKER_ID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301"
locker_value = {
    "name": "Papers", "item_id": LOCKER_ID,
    "keys": {"container_encryption_secret_key": b64(os.urandom(32)),
             "container_signing_secret_key": b64(os.urandom(64)), "volume_key": b64(os.urandom(32))},
    "config_version": "3.0.0", "shard_url": "", "crypto_version": 1, "marked_for_deletion": False,
}


def write(target, name, document):
    os.makedirs(f"fuzz/corpus/{target}", exist_ok=True)
    with open(f"fuzz/corpus/{target}/{name}", "w") as f:
        json.dump(document, f, separators=(",", ":"))


write("item_keys", "own-item", item("3f2504e0-4f89-41d3-9a0c-0305e82c3302", b"{\"a\":1}"))
write("item_keys", "shared-item", item("3f2504e0-4f89-41d3-9a0c-0305e82c3303", b"plain", shared=True))
write("locker_values", "locker-item",
      item(LOCKER_ID, json.dumps(locker_value).encode(), item_type="folder"))
write("locker_values", "local-locker-value", locker_value)
write("locker_values", "cloud-locker-value",
      dict(locker_value, config_version="2.0.0", shard_url="https://storage.example.com"))


def identity_seed(name, form, texts):
    os.makedirs("fuzz/corpus/identity_data", exist_ok=True)
    with open(f"fuzz/corpus/identity_data/{name}", "wb") as f:
        f.write(bytes([form]) + "\n".join(texts).encode())


def encrypted_identity(password):
    salt = os.urandom(16)
    key = buf(32)
    na.crypto_pwhash(key, ctypes.c_ulonglong(32), password, ctypes.c_ulonglong(len(password)),
                     salt, ctypes.c_ulonglong(1), ctypes.c_size_t(8192), 2)
    encrypted = b64(xchacha(key.raw, identity_sk))
    return [password.decode(), b64(salt), b64(identity_pk), encrypted,
            b64(sign(identity_sk, encrypted))]


def organisation():
    org_pk, _ = sign_pair(os.urandom(32))
    secret_pk, _ = sign_pair(os.urandom(32))
    root_pk, root_sk = sign_pair(os.urandom(32))
    root_secret_pk, root_secret_sk = sign_pair(os.urandom(32))
    return [OTHER_KEY_ID, b64(org_pk), b64(secret_pk), LOCKER_ID, b64(root_pk), b64(root_sk),
            b64(root_secret_pk), b64(root_secret_sk)]


unused = [""] * 5
identity_seed("base64", 0, [b64(identity_pk), b64(identity_sk)])
identity_seed("base64-business", 2, [b64(identity_pk), b64(identity_sk)] + unused + organisation())
identity_seed("encrypted", 1, encrypted_identity(b"correct horse"))
identity_seed("encrypted-business", 3, encrypted_identity(b"pw") + [""] * 2 + organisation())
