"""Organisations in the user record: a member's and an invitee's records, the member's sealed
organisation key, and accounts seeded with a blob of their own."""

import base64
import os
import sys
import unittest
import uuid

from nacl.public import PrivateKey, SealedBox
from nacl.signing import SigningKey, VerifyKey

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from identity_fixtures import Person, call  # noqa: E402
from organization_fixtures import (ORGANIZATION_INVITE_KEYS, ORGANIZATION_KEYS,  # noqa: E402
                                   ORGANIZATION_SETTINGS_KEYS, ORGANIZATION_USER_KEYS,
                                   organization_invite_json, organization_user_json)

USER_KEYS = {"id", "email", "salt", "created_at", "updated_at", "verified", "uuid"}
KEY_KEYS = {"uuid", "organization_uuid", "encrypted_secret_private_key",
            "encrypted_item_private_key", "secret_public_key", "item_public_key",
            "item_secret_signature", "item_signature", "secret_signature", "items"}
ITEM_KEYS = {"item_id", "type", "public_key", "secret_public_key", "item_type"}
RECORD = {"title": "Example Ltd", "purchased_seats": 5, "free": False, "type": "business",
          "quota_id": 3}


def seed(**body):
    body.setdefault("organization_uuid", str(uuid.uuid4()))
    status, answer = call("POST", "/_emulator/organizations", body)
    assert status == 201, answer
    return body["organization_uuid"], answer


def current(person):
    status, user = person.call("GET", "/v2/users/current")
    assert status == 200, user
    return user


class OrganizationUserRecordTest(unittest.TestCase):
    def setUp(self):
        self.member, self.invitee = Person(), Person()
        self.uuid, self.seeded = seed(
            organization={**RECORD, "expiration_date": "2030-01-01T00:00:00+0000"},
            members=[{"user_id": self.member.number, "role": "admin"}],
            invited=[self.invitee.email.upper(),
                     {"email": self.invitee.email, "type": "admin",
                      "creator_id": self.member.number}],
            settings_entries=["sso", "export_vault"])
        self.other_uuid, _ = seed(organization=RECORD, invited=[self.invitee.email])

    def test_a_member_carries_its_membership_key_invitations_and_settings(self):
        user = current(self.member)
        self.assertEqual(set(user), USER_KEYS | {"organization_user", "organization_key",
                                                 "organization_invites",
                                                 "organization_settings"})
        membership = user["organization_user"]
        self.assertEqual(set(membership), ORGANIZATION_USER_KEYS)
        self.assertEqual((membership["role"], membership["status"], membership["user_id"],
                          membership["user_uuid"], membership["email"]),
                         ("admin", "active", self.member.number, self.member.uuid,
                          self.member.email))
        self.assertIsNone(membership["last_activity_at"])
        organization = membership["organization"]
        self.assertEqual(set(organization), ORGANIZATION_KEYS)
        self.assertEqual((organization["id"], organization["uuid"], organization["title"]),
                         (self.seeded["id"], self.uuid, "Example Ltd"))
        self.assertEqual(membership["organization_id"], organization["id"])
        self.assertEqual(user["organization_invites"], [])
        entries = user["organization_settings"]
        self.assertEqual([e["key"] for e in entries], ["sso", "export_vault"])
        self.assertTrue(all(set(e) == ORGANIZATION_SETTINGS_KEYS for e in entries))
        key = user["organization_key"]
        self.assertEqual(set(key), KEY_KEYS)
        self.assertEqual((key["uuid"], key["organization_uuid"]),
                         (self.seeded["key_uuid"], self.uuid))
        self.assertEqual([(i["item_type"], i["item_id"], i["type"]) for i in key["items"]],
                         [("groups", self.seeded["group_item_id"], "folder"),
                          ("vaults", self.seeded["vault_item_id"], "folder")])
        for item in key["items"]:
            self.assertEqual(set(item), ITEM_KEYS)
            self.assertEqual(item["item_id"], item["item_id"].upper())
            self.assertEqual(str(uuid.UUID(item["item_id"])).upper(), item["item_id"])

    def test_an_invitee_carries_its_invitations_in_order_with_their_organisations(self):
        user = current(self.invitee)
        self.assertEqual(set(user), USER_KEYS | {"organization_invites"})
        invites = user["organization_invites"]
        self.assertEqual([(i["organization"]["uuid"], i["type"], i["creator_id"], i["status"])
                          for i in invites],
                         [(self.uuid, "user", 0, "pending"),
                          (self.uuid, "admin", self.member.number, "pending"),
                          (self.other_uuid, "user", 0, "pending")])
        for invite in invites:
            self.assertEqual(set(invite), ORGANIZATION_INVITE_KEYS)
            self.assertEqual(invite["organization_id"], invite["organization"]["id"])
        self.assertEqual(set(invites[0]["organization"]), ORGANIZATION_KEYS)
        self.assertEqual(set(invites[2]["organization"]), ORGANIZATION_KEYS - {"expiration_date"})
        self.assertEqual(len({i["id"] for i in invites}), 3)

    def test_the_sealed_keys_open_with_the_member_identity(self):
        key = current(self.member)["organization_key"]
        status, private = call("GET", f"/_emulator/organizations/{self.uuid}/keys")
        self.assertEqual(status, 200)
        box = SealedBox(PrivateKey(self.member.key.to_curve25519_private_key().encode()))
        for sealed, private_key, public_key in (
                ("encrypted_item_private_key", "item_private_key", "item_public_key"),
                ("encrypted_secret_private_key", "secret_private_key", "secret_public_key")):
            opened = box.decrypt(base64.b64decode(key[sealed]))
            self.assertEqual(base64.b64encode(opened).decode(), private[private_key])
            self.assertEqual(len(opened), 64)
            self.assertEqual(bytes(SigningKey(opened[:32]).verify_key),
                             base64.b64decode(key[public_key]))
        signer = VerifyKey(base64.b64decode(key["item_public_key"]))
        for signature, text in (("item_signature", key["item_public_key"]),
                                ("secret_signature", key["secret_public_key"]),
                                ("item_secret_signature", key["encrypted_item_private_key"])):
            signer.verify(text.encode(), base64.b64decode(key[signature]))

    def test_a_member_without_an_identity_gets_no_key(self):
        bare = Person(identity=False)
        seed(members=[bare.number])
        user = current(bare)
        self.assertNotIn("organization_key", user)
        self.assertEqual((user["organization_user"]["role"],
                          user["organization_user"]["organization"]["title"]),
                         ("user", "Organisation"))
        self.assertEqual(user["organization_settings"], [])

    def test_reseeding_keeps_the_key_and_the_id(self):
        _, again = seed(organization_uuid=self.uuid, settings={"guest_sharing": True})
        self.assertEqual(again, self.seeded)
        self.assertEqual(current(self.member)["organization_user"]["organization"]["title"],
                         "Example Ltd")

    def test_refused_seedings(self):
        rows = [("record without quota", {"organization": {**RECORD, "quota_id": None}}),
                ("seats as text", {"organization": {**RECORD, "purchased_seats": "5"}}),
                ("member role not text", {"members": [{"user_id": self.member.number,
                                                       "role": 1}]}),
                ("unknown member", {"members": ["no-such-user"]}),
                ("invitation without address", {"invited": [{"type": "user"}]})]
        for name, body in rows:
            with self.subTest(name):
                status, _ = call("POST", "/_emulator/organizations",
                                 {"organization_uuid": str(uuid.uuid4()), **body})
                self.assertIn(status, (400, 404))
        self.assertEqual(call("GET", f"/_emulator/organizations/{uuid.uuid4()}/keys")[0], 404)


class SeededBlobTest(unittest.TestCase):
    def test_an_account_unknown_to_the_organisations_keeps_its_blob(self):
        blob = {"organization_user": organization_user_json("owner"),
                "organization_invites": [organization_invite_json()]}
        person = Person(**blob)
        user = current(person)
        self.assertEqual({k: user[k] for k in blob}, blob)


if __name__ == "__main__":
    unittest.main()
