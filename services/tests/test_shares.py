"""Sharing (shares.py) and the application's query form of the items listing (vaults.py)."""

import datetime
import os
import sys
import time
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from identity_fixtures import Item, Person, action, call  # noqa: E402

SHARES = "/v2/users/identities/items/shares"


def listing(person, query="type%5B%5D=folder"):
    return person.call("GET", f"/v2/users/identities/items?identity_id={person.uuid}&{query}")


class QueryListingTest(unittest.TestCase):
    def test_flags_choose_deleted_items_and_secret_members(self):
        owner = Person()
        kept, gone = Item(owner, secret=True), Item(owner)
        option = Item(owner, item_type="option")
        value = "dmFsdWU="
        headers = []
        status, _ = owner.call("DELETE", "/v2/users/identities/items", [{
            "item_id": gone.id, "identity_key_id": owner.key_id, "value": value,
            "value_signature": gone.sign(value), "editor_signature": owner.sign(value)}],
            headers)
        self.assertEqual(status, 200)
        cases = [
            ("type%5B%5D=folder", [kept.id], False),
            ("type%5B%5D=folder&with_deleted=true", [kept.id, gone.id], False),
            ("type%5B%5D=folder&type%5B%5D=option&with_deleted=0&with_secrets=1",
             [kept.id, option.id], True),
        ]
        for query, ids, secrets in cases:
            with self.subTest(query):
                status, answer = listing(owner, query)
                self.assertEqual(status, 200)
                self.assertEqual([i["item_id"] for i in answer["items"]], ids)
                self.assertEqual("secret" in answer["items"][0], secrets)
        # A deleted item carries its deletion time under both keys; a live one under neither.
        listed = {i["item_id"]: i for i in listing(owner, "type%5B%5D=folder&with_deleted=1")[1]
                  ["items"]}
        self.assertEqual(listed[gone.id]["item_deleted_at"], listed[gone.id]["deleted_at"])
        self.assertNotIn("item_deleted_at", listed[kept.id])
        self.assertNotIn("deleted_at", listed[kept.id])
        self.assertEqual(listing(owner, "type%5B%5D=item")[0], 400)
        self.assertEqual(listing(owner, "type%5B%5D=folder&with_deleted=yes")[0], 400)
        stranger = Person()
        self.assertEqual(stranger.call(
            "GET", f"/v2/users/identities/items?identity_id={owner.uuid}&type%5B%5D=folder")[0],
            403)

    def test_keys_hold_the_other_holders_and_the_core_form_every_holder(self):
        owner, recipient = Person(), Person()
        item = Item(owner)
        self.assertEqual(listing(owner)[1]["items"][0]["keys"], [])
        self.assertEqual(item.share(owner, [recipient])[0], 200)
        for person, other in ((owner, recipient), (recipient, owner)):
            with self.subTest(person.email):
                listed = listing(person)[1]["items"][0]
                self.assertEqual(listed["item_key"]["identity_key_id"], person.key_id)
                self.assertEqual([k["identity_key_id"] for k in listed["keys"]], [other.key_id])
                self.assertEqual(len(core_listing(person)[item.id]["keys"]), 2)


def core_listing(person):
    """The core's form of the items listing: a JSON body, every folder and item."""
    status, answer = person.call("GET", "/v2/users/identities/items",
                                 {"identity_id": person.uuid, "type": ["folder", "item"]})
    assert status == 200, answer
    return {i["item_id"]: i for i in answer["items"]}


class ShareTest(unittest.TestCase):
    def test_a_grant_closes_the_invitation_of_its_address_and_is_read_only(self):
        owner, recipient = Person(), Person()
        item = Item(owner)
        self.assertEqual(item.share(owner, [], [recipient.email.upper()])[0], 200)
        status, answer = item.share(owner, [recipient])
        self.assertEqual(status, 200, answer)
        self.assertEqual(answer["pending"], [])
        self.assertEqual([(s["email"], s["item_acls"]) for s in answer["shares"]],
                         [(owner.email, ["owner"]), (recipient.email, ["readonly"])])
        self.assertEqual(listing(owner)[1]["items"][0]["pending_shares"], [])
        status, shares = owner.call("GET", f"{SHARES}?sharer_user_id={owner.number}")
        self.assertEqual([(s["email"], s.get("type"), s["acls"]) for s in shares],
                         [(recipient.email, None, ["readonly"])])

    def test_a_repeat_grant_keeps_its_status_and_roles(self):
        owner, recipient = Person(), Person()
        item = Item(owner)
        self.assertEqual(item.share(owner, [recipient])[0], 200)
        headers, signature = action(recipient, "accept", item.id)
        body = {"identity_key_id": recipient.key_id,
                "items": [{"item_id": item.id, "always": False, "action_signature": signature}]}
        self.assertEqual(recipient.call("POST", SHARES + "/accept", body, headers)[0], 200)
        grant = item.grant(owner, recipient)
        grant["encrypted_item_private_key"] = sealed = "c2VhbGVkLWFnYWlu"
        grant["item_signature"], grant["sharer_signature"] = item.sign(sealed), owner.sign(sealed)
        model = {"item_id": item.id, "sharer_identity_key_id": owner.key_id,
                 "sharer_email": owner.email, "locker_name": "Locker", "keys": [grant],
                 "pending": []}
        self.assertEqual(owner.call("POST", "/v2/users/identities/items/share", [model])[0], 200)
        key = listing(recipient)[1]["items"][0]["item_key"]
        self.assertEqual((key["status"], key["item_acls"], key["encrypted_item_private_key"]),
                         ("accepted", ["readonly"], sealed))
        status, shares = owner.call("GET", f"{SHARES}?sharer_user_id={owner.number}")
        self.assertEqual(len(shares), 1)

    def test_a_grant_names_its_identitys_address_and_the_share_its_sharer(self):
        owner, recipient = Person(), Person()
        item = Item(owner)
        grant = item.grant(owner, recipient)
        grant["email"] = "someone.else@example.com"
        model = {"item_id": item.id, "sharer_identity_key_id": owner.key_id,
                 "sharer_email": owner.email, "locker_name": "Locker", "keys": [grant],
                 "pending": []}
        self.assertEqual(owner.call("POST", "/v2/users/identities/items/share", [model])[0], 400)
        grant["email"] = recipient.email.upper()
        model["sharer_email"] = recipient.email
        self.assertEqual(owner.call("POST", "/v2/users/identities/items/share", [model])[0], 403)
        model["sharer_email"] = owner.email
        self.assertEqual(owner.call("POST", "/v2/users/identities/items/share", [model])[0], 200)

    def test_a_shared_lockers_tree_item_reaches_the_recipient(self):
        owner, recipient, stranger = Person(), Person(), Person()
        locker = Item(owner)
        tree = Item(owner, item_type="item", folder=locker)
        self.assertNotIn(tree.id, core_listing(recipient))
        self.assertEqual(locker.share(owner, [recipient])[0], 200)
        listed = core_listing(recipient)
        self.assertEqual(list(listed), [locker.id, tree.id])
        self.assertIsNone(listed[tree.id]["item_key"])
        self.assertEqual([(k["identity_key_id"], k["sharer_identity_key_id"], k["folder_id"])
                          for k in listed[tree.id]["keys"]],
                         [(owner.key_id, owner.key_id, locker.id)])
        self.assertEqual(core_listing(owner)[tree.id]["item_key"]["folder_id"], locker.id)
        self.assertEqual(core_listing(stranger), {})

    def test_a_share_declined_leaves_a_removed_share_for_the_recipient(self):
        owner, recipient = Person(), Person()
        item = Item(owner)
        status, answer = item.share(owner, [recipient], ["invited@example.com"])
        self.assertEqual(status, 200, answer)
        self.assertEqual(answer["pending"],
                         [{"email": "invited@example.com", "acls": ["readonly"]}])
        self.assertEqual([s["email"] for s in answer["shares"]], [owner.email, recipient.email])
        status, shares = recipient.call(
            "GET", f"{SHARES}?receiver_user_id={recipient.number}&with_keys=true")
        self.assertEqual(status, 200)
        self.assertEqual(len(shares), 1)
        self.assertEqual(shares[0]["keys"][0]["identity_key_id"], recipient.key_id)
        self.assertEqual(listing(recipient)[1]["items"][0]["item_key"]["status"], "pending")
        headers, signature = action(recipient, "reject", item.id)
        body = {"identity_key_id": recipient.key_id,
                "items": [{"item_id": item.id, "action_signature": signature}]}
        self.assertEqual(recipient.call("POST", SHARES + "/reject", body, headers)[0], 200)
        removed = listing(recipient)[1]["items"]
        self.assertEqual([(r["item_id"], "identity_key_item_deleted_at" in r) for r in removed],
                         [(item.id, True)])
        status, shares = owner.call("GET", f"{SHARES}?sharer_user_id={owner.number}")
        self.assertEqual(["deleted_at" in s for s in shares], [True, False])
        self.assertEqual(shares[1]["type"], "pending")
        self.assertNotIn("keys", shares[0])

    def test_each_action_verifies_its_timestamp_and_signature(self):
        owner, recipient = Person(), Person()
        item = Item(owner)
        self.assertEqual(item.share(owner, [recipient])[0], 200)
        stale = str(int(time.time() * 1000) - 6 * 60 * 1000)
        for name, stamp, signed in [("another action", None, "reject"),
                                    ("an old timestamp", stale, None)]:
            with self.subTest(name):
                headers, signature = action(recipient, "accept", item.id, stamp, signed)
                body = {"identity_key_id": recipient.key_id, "items": [
                    {"item_id": item.id, "always": False, "action_signature": signature}]}
                self.assertEqual(recipient.call("POST", SHARES + "/accept", body, headers)[0],
                                 400)
        headers, signature = action(recipient, "accept", item.id)
        body = {"identity_key_id": recipient.key_id, "items": [
            {"item_id": item.id, "always": False, "action_signature": signature}]}
        self.assertEqual(recipient.call("POST", SHARES + "/accept", body, headers)[0], 200)
        self.assertEqual(listing(recipient)[1]["items"][0]["item_key"]["status"], "accepted")
        # the owner removes the recipient; leaving is then impossible
        headers, signature = action(owner, "remove", item.id)
        removal = [{"item_id": item.id, "identity_key_id": owner.key_id,
                    "action_signature": signature, "keys": [{"identity_key_id": recipient.key_id}],
                    "pending": []}]
        own_headers, own_signature = action(recipient, "remove", item.id)
        self.assertEqual(recipient.call("DELETE", "/v2/users/identities/items/share", [{
            **removal[0], "identity_key_id": recipient.key_id,
            "action_signature": own_signature}], own_headers)[0], 403)
        self.assertEqual(owner.call("DELETE", "/v2/users/identities/items/share", removal,
                                    headers)[0], 200)
        headers, signature = action(recipient, "remove-all", item.id)
        leave = [{"item_id": item.id, "identity_key_id": recipient.key_id,
                  "action_signature": signature}]
        self.assertEqual(recipient.call("DELETE", "/v2/users/identities/items/share/all", leave,
                                        headers)[0], 404)

    def test_a_signed_action_is_taken_once(self):
        owner, recipient = Person(), Person()
        item = Item(owner)
        self.assertEqual(item.share(owner, [recipient])[0], 200)
        headers, signature = action(recipient, "accept", item.id)
        body = {"identity_key_id": recipient.key_id, "items": [
            {"item_id": item.id, "always": False, "action_signature": signature}]}
        self.assertEqual(recipient.call("POST", SHARES + "/accept", body, headers)[0], 200)
        grant = listing(recipient)[1]["items"][0]["item_key"]
        self.assertEqual(grant["status"], "accepted")
        status, refusal = recipient.call("POST", SHARES + "/accept", body, headers)
        self.assertEqual((status, refusal["errors"]["message"]), (400, "replayed action"))
        self.assertEqual(listing(recipient)[1]["items"][0]["item_key"], grant)

    def test_a_recipient_leaves_and_a_share_with_a_bad_grant_changes_nothing(self):
        owner, recipient, other = Person(), Person(), Person()
        item = Item(owner)
        model_grant = item.grant(owner, other)
        model_grant["sharer_signature"] = other.sign(model_grant["encrypted_item_private_key"])
        status, _ = owner.call("POST", "/v2/users/identities/items/share", [{
            "item_id": item.id, "sharer_identity_key_id": owner.key_id,
            "sharer_email": owner.email, "locker_name": "L",
            "keys": [item.grant(owner, recipient), model_grant], "pending": []}])
        self.assertEqual(status, 400)
        self.assertEqual(listing(recipient)[1]["items"], [])
        self.assertEqual(item.share(other, [recipient])[0], 403)  # not the owner
        self.assertEqual(item.share(owner, [recipient])[0], 200)
        headers, signature = action(recipient, "remove-all", item.id)
        leave = [{"item_id": item.id, "identity_key_id": recipient.key_id,
                  "action_signature": signature}]
        self.assertEqual(recipient.call("DELETE", "/v2/users/identities/items/share/all", leave,
                                        headers)[0], 200)
        self.assertIn("identity_key_item_deleted_at", listing(recipient)[1]["items"][0])
        self.assertEqual(recipient.call("GET", f"{SHARES}?receiver_user_id={owner.number}")[0],
                         403)


if __name__ == "__main__":
    unittest.main()


class InvitationListingTest(unittest.TestCase):
    def test_an_invitation_before_the_account_lists_until_a_grant_replaces_it(self):
        sharer = Person()
        address = f"{uuid.uuid4().hex}@example.com"
        item, other = Item(sharer), Item(sharer)
        self.assertEqual(item.share(sharer, [], [address.upper()])[0], 200)
        self.assertEqual(other.share(sharer, [], [address])[0], 200)
        invited = Person(email=address)
        status, shares = invited.call(
            "GET", f"{SHARES}?receiver_user_id={invited.number}&with_keys=false")
        self.assertEqual(status, 200, shares)
        self.assertEqual([(s["item_id"], s["type"], s["sharer_email"], s["email"].lower())
                          for s in shares],
                         [(item.id, "pending", sharer.email, address),
                          (other.id, "pending", sharer.email, address)])
        # The sharer's re-share to the new identity replaces the first invitation.
        self.assertEqual(item.share(sharer, [invited])[0], 200)
        status, shares = invited.call("GET", f"{SHARES}?receiver_user_id={invited.number}")
        self.assertEqual([(s["item_id"], s.get("type")) for s in shares],
                         [(other.id, "pending"), (item.id, None)])
        # Without the receiver filter the invitations are the sharer's alone.
        status, shares = invited.call("GET", SHARES)
        self.assertEqual([s["item_id"] for s in shares], [item.id])


class ServiceTimeStampTest(unittest.TestCase):
    def test_key_and_share_stamps_have_whole_seconds_and_follow_the_users_offset(self):
        sharer, recipient, bystander = Person(), Person(), Person()
        status, _ = call("POST", f"/_emulator/clock/{sharer.number}", {"offset_seconds": 3600})
        self.assertEqual(status, 200)
        item = Item(sharer)
        self.assertEqual(item.share(sharer, [recipient], ["nobody@example.com"])[0], 200)
        Item(bystander)
        expected = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(hours=1)

        def read(text):
            stamp = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
            return stamp.replace(tzinfo=datetime.timezone.utc)

        key = listing(recipient)[1]["items"][0]["item_key"]
        status, shares = sharer.call("GET", f"{SHARES}?sharer_user_id={sharer.number}")
        self.assertEqual(status, 200)
        for text in [key["updated_at"]] + [s["created_at"] for s in shares]:
            with self.subTest(text):
                self.assertLess(abs((read(text) - expected).total_seconds()), 120)
        own = listing(bystander)[1]["items"][0]
        self.assertLess(abs((read(own["item_key"]["updated_at"]) -
                             datetime.datetime.now(datetime.timezone.utc)).total_seconds()), 120)
        # The item's own times keep their microseconds.
        datetime.datetime.strptime(own["updated_at"], "%Y-%m-%d %H:%M:%S.%f")
        self.assertEqual(call("POST", f"/_emulator/clock/{sharer.number}",
                              {"offset_seconds": "soon"})[0], 400)
