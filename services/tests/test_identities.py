"""Identities, trust keys and legacy keychains (identities.py)."""

import os
import sys
import unittest
import uuid
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from identity_fixtures import Person, b64, call  # noqa: E402

IDENTITIES = "/v2/users/identities"


class IdentityTest(unittest.TestCase):
    def test_an_account_without_identity_lists_none_then_creates_one(self):
        person = Person(identity=False)
        self.assertEqual(person.call("GET", IDENTITIES), (200, []))
        identity = {"identity_id": person.uuid, "keys": [person.key_record()]}
        self.assertEqual(person.call("POST", IDENTITIES, identity), (201, identity))
        self.assertEqual(person.call("GET", IDENTITIES), (200, [identity]))
        self.assertEqual(person.call("POST", IDENTITIES, identity)[0], 409)
        # the items service knows the new identity
        listing = f"/v2/users/identities/items?identity_id={person.uuid}&type%5B%5D=folder"
        self.assertEqual(person.call("GET", listing), (200, {"items": []}))

    def test_a_create_is_refused_for_each_fault(self):
        person = Person(identity=False)
        good = person.key_record()
        cases = [
            ("another account's id", {"identity_id": str(uuid.uuid4())}, {}, 403),
            ("wrong dek_info", {}, {"dek_info": "AES"}, 400),
            ("no version", {}, {"version": None}, 400),
            ("upper-case key id", {}, {"identity_key_id": good["identity_key_id"].upper()}, 400),
            ("short public key", {}, {"public_key": b64(b"x" * 31)}, 400),
            ("short salt", {}, {"salt": b64(b"x" * 15)}, 400),
            ("private signature of another text", {}, {"private_signature": person.sign("x")},
             400),
            ("recovery signature of another key", {},
             {"recovery_signature": Person(identity=False).sign(good["encrypted_recovery_key"])},
             400),
        ]
        for name, top, keys, status in cases:
            with self.subTest(name):
                record = {k: v for k, v in {**good, **keys}.items() if v is not None}
                body = {"identity_id": person.uuid, "keys": [record], **top}
                self.assertEqual(person.call("POST", IDENTITIES, body)[0], status)
        self.assertEqual(person.call("GET", IDENTITIES), (200, []))

    def test_an_update_changes_only_the_signed_keys_it_names(self):
        person = Person()
        stored = person.call("GET", IDENTITIES)[1][0]
        change = {"identity_key_id": person.key_id, "encrypted_private_key": "bmV3",
                  "encrypted_recovery_key": None, "private_signature": person.sign("bmV3"),
                  "recovery_signature": None}
        status, updated = person.call("PUT", IDENTITIES,
                                      {"identity_id": person.uuid, "keys": [change]})
        self.assertEqual(status, 200)
        keys = updated["keys"][0]
        self.assertEqual(keys["encrypted_private_key"], "bmV3")
        self.assertEqual(keys["encrypted_recovery_key"],
                         stored["keys"][0]["encrypted_recovery_key"])
        for name, body, expected in [
            ("another key id", {**change, "identity_key_id": str(uuid.uuid4())}, 409),
            ("an unsigned key", {**change, "private_signature": person.sign("old")}, 400),
        ]:
            with self.subTest(name):
                self.assertEqual(person.call("PUT", IDENTITIES, {"identity_id": person.uuid,
                                                                 "keys": [body]})[0], expected)
        self.assertEqual(Person(identity=False).call(
            "PUT", IDENTITIES, {"identity_id": "x", "keys": [change]})[0], 404)

    def test_trust_keys_list_only_addresses_with_an_identity(self):
        asker, known, without = Person(), Person(), Person(identity=False)
        query = "&".join("emails%5B%5D=" + urllib.parse.quote(e)
                         for e in (known.email, without.email, "nobody@example.com"))
        status, answer = asker.call("GET", f"{IDENTITIES}/trust/keys?{query}")
        self.assertEqual(status, 200)
        self.assertEqual(answer, [{"public_key": known.public_key(),
                                   "identity_key_id": known.key_id, "email": known.email,
                                   "version": "1.2.0", "dek_info": "XChaCha20-Poly1305-IETF"}])


class KeychainTest(unittest.TestCase):
    def seed(self, person, active=True, **fields):
        guid = str(uuid.uuid4())
        record = {"guid": guid, "public_key": "cGs=", "encrypted_private_key": "ZXBr",
                  "encrypted_recovery_key": "ZXJr", "dek_info": "XChaCha20-Poly1305-IETF",
                  "active": active, "updated_at": "2024-05-01T12:00:00+0000", "version": "1.0.0",
                  **fields}
        self.assertEqual(call("POST", "/_emulator/identities/keychains",
                              {"user_id": person.number, "keychain": record})[0], 201)
        return record

    def test_the_active_filter_in_each_spelling_lists_only_active_records(self):
        person = Person(identity=False)
        self.assertEqual(person.call("GET", "/v1/users/keychains"), (200, []))
        active = self.seed(person)
        inactive = self.seed(person, active=False)
        self.assertEqual(person.call("GET", "/v1/users/keychains"), (200, [active, inactive]))
        for query in ("filters%5Busers_keychains.active%5D=true",
                      "filters[users_keychains.active]=1"):
            with self.subTest(query):
                self.assertEqual(person.call("GET", "/v1/users/keychains?" + query),
                                 (200, [active]))

    def test_a_patch_replaces_the_encrypted_key_of_own_records_only(self):
        person, other = Person(identity=False), Person(identity=False)
        record = self.seed(person)
        status, answer = person.call("PATCH", "/v1/users/keychains/" + record["guid"],
                                     {"encrypted_private_key": "bmV3"})
        self.assertEqual((status, answer), (200, {**record, "encrypted_private_key": "bmV3"}))
        self.assertEqual(other.call("PATCH", "/v1/users/keychains/" + record["guid"],
                                    {"encrypted_private_key": "eA=="})[0], 404)
        self.assertEqual(person.call("PATCH", "/v1/users/keychains/unknown",
                                     {"encrypted_private_key": "eA=="})[0], 404)


if __name__ == "__main__":
    unittest.main()
