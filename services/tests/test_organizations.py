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


def refusal(answer):
    status, body = answer
    return status, (body or {}).get("errors", {}).get("code")


NIL_KEY_ID = "00000000-0000-0000-0000-000000000000"


def root_folder(person, key, vault_id):
    """A root folder item of `person` for the organisation key `key`, as the client makes it:
    its own two pairs, the private keys sealed to the organisation's public keys and signed by
    the identity, and the organisation's entry for the vault."""
    own, secret = SigningKey.generate(), SigningKey.generate()
    item_id = str(uuid.uuid4()).upper()

    def signed(signer, text):
        return base64.b64encode(signer.sign(text.encode()).signature).decode()

    def sealed_to(public_text, data):
        public = VerifyKey(base64.b64decode(public_text)).to_curve25519_public_key()
        return base64.b64encode(SealedBox(public).encrypt(data)).decode()
    value, sealed_own = base64.b64encode(b"root").decode(), base64.b64encode(b"own").decode()
    org_item = sealed_to(key["item_public_key"], own._signing_key)
    org_secret = sealed_to(key["secret_public_key"], secret._signing_key)
    entry = {"identity_key_id": NIL_KEY_ID, "encrypted_item_private_key": "aXNr",
             "item_signature": "aXM=", "sharer_signature": "c2hz",
             "dek_info": "XChaCha20-Poly1305-IETF", "version": "1.2.0",
             "encrypted_secret_private_key": "c3Nr", "item_secret_signature": "aXNz",
             "secret_sharer_signature": "c3Nz", "secret_signature": "c3M=",
             "folder_id": vault_id}
    return {"item_id": item_id, "value": value, "encrypted_value_key": "dms=", "type": "folder",
            "public_key": base64.b64encode(bytes(own.verify_key)).decode(),
            "value_signature": signed(own, value), "editor_signature": person.sign(value),
            "dek_info": "XChaCha20-Poly1305-IETF", "version": "1.2.0",
            "item_key": {"identity_key_id": person.key_id,
                         "encrypted_item_private_key": sealed_own,
                         "item_signature": signed(own, sealed_own),
                         "sharer_signature": person.sign(sealed_own)},
            "organization_key_uuid": key["uuid"],
            "organization_encrypted_item_private_key": org_item,
            "organization_encrypted_secret_private_key": org_secret,
            "organization_item_signature": person.sign(org_item),
            "organization_secret_signature": person.sign(org_secret),
            "organization_key": entry}


class InviteAnswerTest(unittest.TestCase):
    def accept(self, person, uuid_text, key_id="own"):
        return person.call("POST", "/v1/ecp/invites/accept", {
            "organization_uuid": uuid_text,
            "identity_key_id": person.key_id if key_id == "own" else key_id})

    def test_an_acceptance_makes_a_member_with_the_invitation_role(self):
        person = Person()
        uuid_text, seeded = seed(organization=RECORD,
                                 invited=[{"email": person.email.upper(), "type": "admin"}])
        self.assertEqual(self.accept(person, uuid_text), (200, {}))
        user = current(person)
        self.assertEqual((user["organization_user"]["role"],
                          user["organization_user"]["organization"]["uuid"]),
                         ("admin", uuid_text))
        self.assertEqual(user["organization_invites"], [])
        self.assertEqual(user["organization_key"]["uuid"], seeded["key_uuid"])
        self.assertEqual(refusal(self.accept(person, uuid_text)), (404, 4008))

    def test_a_type_that_names_no_role_gives_a_user_and_a_null_key_id_is_taken(self):
        person = Person(identity=False)
        uuid_text, _ = seed(invited=[{"email": person.email, "type": "guest"}])
        self.assertEqual(self.accept(person, uuid_text, key_id=None), (200, {}))
        self.assertEqual(current(person)["organization_user"]["role"], "user")

    def test_refusals(self):
        person, colleague, elsewhere = Person(), Person(), Person()
        invited, _ = seed(invited=[person.email, elsewhere.email])
        full, _ = seed(organization={**RECORD, "purchased_seats": 1},
                       members=[colleague.number], invited=[person.email])
        seed(members=[elsewhere.number])
        rows = [("unknown organisation", person, str(uuid.uuid4()), "own", (404, 4008)),
                ("no invitation", colleague, invited, "own", (404, 4008)),
                ("member of another organisation", elsewhere, invited, "own", (409, 4024)),
                ("no free seat", person, full, "own", (409, 4025)),
                ("another identity key", person, invited, colleague.key_id, (400, 1)),
                ("no identity key at all", person, invited, "missing", (400, 1))]
        for name, who, uuid_text, key_id, expected in rows:
            with self.subTest(name):
                if key_id == "missing":
                    answer = who.call("POST", "/v1/ecp/invites/accept",
                                      {"organization_uuid": uuid_text})
                else:
                    answer = self.accept(who, uuid_text, key_id)
                status, code = refusal(answer)
                self.assertEqual(status, expected[0])
                if expected[0] != 400:
                    self.assertEqual(code, expected[1])
        self.assertEqual(len(current(person)["organization_invites"]), 2)

    def test_a_decline_is_all_or_nothing(self):
        person = Person()
        first, _ = seed(invited=[person.email])
        second, _ = seed(invited=[person.email])
        decline = "/v1/ecp/invites/decline"
        self.assertEqual(refusal(person.call("POST", decline, {
            "organization_uuids": [first, str(uuid.uuid4())]})), (404, 4008))
        self.assertEqual(len(current(person)["organization_invites"]), 2)
        self.assertEqual(person.call("POST", decline, {"organization_uuids": []}), (200, {}))
        self.assertEqual(person.call("POST", decline, {"organization_uuids": [second, first]}),
                         (200, {}))
        self.assertEqual(current(person).get("organization_invites", []), [])
        self.assertEqual(person.call("POST", decline, {"organization_uuids": "x"})[0], 400)

    def test_the_root_folder_is_checked_against_the_organisation_key(self):
        person = Person()
        uuid_text, seeded = seed(invited=[person.email])
        self.assertEqual(self.accept(person, uuid_text)[0], 200)
        key = current(person)["organization_key"]
        vault = seeded["vault_item_id"]

        def changed(change):
            item = root_folder(person, key, vault)
            change(item)
            return item
        rows = [("another key uuid", lambda i: i.update(organization_key_uuid="other")),
                ("item signature by another key",
                 lambda i: i.update(organization_item_signature=i["value_signature"])),
                ("secret signature missing", lambda i: i.pop("organization_secret_signature")),
                ("ten entry keys", lambda i: i["organization_key"].pop("secret_signature")),
                ("an entry key that is no text",
                 lambda i: i["organization_key"].update(version=None)),
                ("an identity key id", lambda i: i["organization_key"].update(
                    identity_key_id=person.key_id)),
                ("the group as the folder", lambda i: i["organization_key"].update(
                    folder_id=seeded["group_item_id"]))]
        for name, change in rows:
            with self.subTest(name):
                self.assertEqual(person.call("POST", "/v2/users/identities/items",
                                             [changed(change)])[0], 400)
        good = root_folder(person, key, vault)
        self.assertEqual(person.call("POST", "/v2/users/identities/items", [good])[0], 201)
        _, listing = person.call("GET", "/v2/users/identities/items?identity_id=" +
                                 person.uuid + "&type%5B%5D=folder")
        listed = [i for i in listing["items"] if i["item_id"] == good["item_id"]]
        self.assertEqual(len(listed), 1)
        for member in ("organization_key_uuid", "organization_encrypted_item_private_key",
                       "organization_encrypted_secret_private_key",
                       "organization_item_signature", "organization_secret_signature",
                       "organization_key"):
            self.assertEqual(listed[0][member], good[member])
        _, private = call("GET", f"/_emulator/organizations/{uuid_text}/keys")
        opened = SealedBox(PrivateKey(_private_key(private["item_private_key"])
                                      .to_curve25519_private_key().encode())).decrypt(
            base64.b64decode(good["organization_encrypted_item_private_key"]))
        self.assertEqual(bytes(SigningKey(opened[:32]).verify_key),
                         base64.b64decode(good["public_key"]))


def _private_key(text):
    return SigningKey(base64.b64decode(text)[:32])


class SeededBlobTest(unittest.TestCase):
    def test_an_account_unknown_to_the_organisations_keeps_its_blob(self):
        blob = {"organization_user": organization_user_json("owner"),
                "organization_invites": [organization_invite_json()]}
        person = Person(**blob)
        user = current(person)
        self.assertEqual({k: user[k] for k in blob}, blob)


if __name__ == "__main__":
    unittest.main()
