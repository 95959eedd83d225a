"""Key-value storage, containers, organisations, notification credentials and the feature
document (kvstorage.py, containers.py, organizations.py, notifications.py, cdn.py)."""

import os
import sys
import time
import unittest
import urllib.parse
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from identity_fixtures import Person, call  # noqa: E402
from test_emulator import request  # noqa: E402

LINUX_DOCUMENT = "/apps/linux/generic/Cofferix/FeatureConfigs/CofferixLinux.json"


class StorageTest(unittest.TestCase):
    def test_pairs_are_per_user(self):
        person, other = Person(identity=False), Person(identity=False)
        self.assertEqual(person.call("POST", "/v1/storage/kv", {"key": "a b", "value": "1"}),
                         (200, {"key": "a b", "value": "1"}))
        person.call("POST", "/v1/storage/kv", {"key": "a b", "value": "2"})
        self.assertEqual(person.call("GET", "/v1/storage/kv/a%20b"),
                         (200, {"key": "a b", "value": "2"}))
        self.assertEqual(other.call("GET", "/v1/storage/kv/a%20b")[0], 404)
        self.assertEqual(other.call("GET", "/v1/storage/kv"), (200, []))
        self.assertEqual(person.call("POST", "/v1/storage/kv", {"key": "k", "value": 3})[0], 400)
        self.assertEqual(call("GET", f"/_emulator/kv/{person.number}"),
                         (200, [{"key": "a b", "value": "2"}]))


class ContainersTest(unittest.TestCase):
    def test_count_list_and_configuration(self):
        person = Person(identity=False)
        guids = [{"encrypted_container_guids": f"g{i}"} for i in range(3)]
        config = {"encrypted_user_container_config": "c"}
        filters = {"container_local_user_id": "7", "container_guid": "g", "salt": "s"}
        self.assertEqual(call("POST", f"/_emulator/containers/{person.number}",
                              {"guids": guids, "configs": [{**filters, "config": config}]})[0],
                         201)
        self.assertEqual(person.call("GET", "/v1/users/containers/count"), (200, {"count": 3}))
        self.assertEqual(person.call("GET", "/v1/users/containers?limit=3&offset=0"),
                         (200, guids))
        self.assertEqual(person.call("GET", "/v1/users/containers?limit=0&offset=0"), (200, []))
        self.assertEqual(person.call("GET", "/v1/users/containers?limit=3")[0], 400)
        query = "&".join(f"filters%5B{k}%5D={v}" for k, v in filters.items())
        self.assertEqual(person.call("GET", "/v1/containers?" + query), (200, config))
        self.assertEqual(person.call("GET", "/v1/containers?" + query.replace("=s", "=t"))[0],
                         404)


class OrganizationTest(unittest.TestCase):
    def test_settings_need_a_fresh_signed_timestamp_and_membership(self):
        member, outsider = Person(), Person()
        uuid_text = str(uuid.uuid4())
        settings = {"guest_sharing": True, "auto_lock": "5 min"}
        self.assertEqual(call("POST", "/_emulator/organizations", {
            "organization_uuid": uuid_text, "settings": settings,
            "members": [member.number]})[0], 201)
        target = "/v1/ecp/settings?organization_uuid=" + uuid_text

        def read(person, stamp, signed=None):
            signature = person.sign((signed or stamp) + "GET/v1/ecp/settings")
            return person.call("GET", target, headers=[
                f"X-Authorization-Timestamp: {stamp}",
                f"X-Authorization-Action-Signature: {signature}"])[0]
        now = str(int(time.time()))
        self.assertEqual(member.call("GET", target, headers=[
            f"X-Authorization-Timestamp: {now}",
            "X-Authorization-Action-Signature: " + member.sign(now + "GET/v1/ecp/settings")]),
            (200, settings))
        self.assertEqual(read(member, str(int(now) + 1), signed=now), 400)
        self.assertEqual(read(member, str(int(now) - 600)), 400)
        self.assertEqual(read(outsider, now), 403)

    def test_each_address_lands_in_exactly_one_list(self):
        member, colleague, private = Person(), Person(), Person()
        stranger = Person()
        own, other = str(uuid.uuid4()), str(uuid.uuid4())
        call("POST", "/_emulator/organizations", {"organization_uuid": own,
                                                  "members": [member.number, colleague.number],
                                                  "invited": ["invited@example.com"]})
        call("POST", "/_emulator/organizations", {"organization_uuid": other,
                                                  "members": [stranger.number],
                                                  "invited": ["elsewhere@example.com"]})
        call("POST", "/_emulator/organizations/product-users",
             {"emails": ["Product@example.com"]})
        emails = [colleague.email, "invited@example.com", stranger.email,
                  "elsewhere@example.com", private.email, "product@example.com",
                  "nobody@example.com"]
        status, answer = member.call("POST", "/v1/ecp/users/validate",
                                     {"organization_uuid": own, "emails": emails})
        self.assertEqual(status, 200)
        self.assertEqual([answer[k] for k in (
            "emails_belong_to_organization", "emails_invited_to_organization",
            "emails_belong_to_other_organization", "emails_invited_to_other_organizations",
            "emails_b2c", "emails_vexo_account_users", "emails_non_users")],
            [[e] for e in emails])
        query = "&".join("emails%5B%5D=" + urllib.parse.quote(e) for e in
                         (colleague.email, private.email, "product@example.com", "n@example.com"))
        self.assertEqual(private.call("GET", "/v1/users/validate-emails?" + query)[1], {
            "emails_b2b": [colleague.email], "emails_b2c": [private.email],
            "emails_vexo_account_users": ["product@example.com"],
            "emails_non_users": ["n@example.com"]})


class NotificationAndDocumentTest(unittest.TestCase):
    def test_broker_credentials_need_the_platform_number(self):
        person = Person(identity=False)
        credentials = {"endpoint": "mqtts://127.0.0.1:1", "username": "u", "password": "p"}
        call("POST", f"/_emulator/notifications/{person.number}", credentials)
        body = {"app_user_uid": "uid", "platform_id": 100}
        self.assertEqual(person.call("POST", "/v1/notifications/tokens", body),
                         (200, credentials))
        self.assertEqual(person.call("POST", "/v1/notifications/tokens",
                                     {**body, "platform_id": "100"})[0], 400)

    def test_the_document_is_served_raw_without_authorisation(self):
        path = f"/apps/test/{uuid.uuid4().hex}.json"
        self.assertEqual(request("GET", path)[0], 404)
        status, _, body = request("GET", LINUX_DOCUMENT)
        self.assertEqual(status, 200)
        self.assertEqual(request("POST", "/_emulator/cdn/document?path=" + path, (),
                                 b'{"Version": 2, "Configs": [')[0], 204)
        self.assertEqual(request("GET", path)[2], b'{"Version": 2, "Configs": [')
        self.assertEqual(request("POST", "/_emulator/cdn/document?path=/etc/x.json")[0], 400)


if __name__ == "__main__":
    unittest.main()
