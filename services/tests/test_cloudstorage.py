"""The cloud-storage service of the emulator: what it refuses, over real TLS on loopback."""

import json
import os
import sys
import unittest
import urllib.parse
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_emulator import PORT, request  # noqa: E402


def call(method, target, body=None, token=None):
    headers = [f"Authorization: Bearer token:{token}"] if token else []
    data = json.dumps(body).encode() if body is not None else b""
    status, _, reply = request(method, target, headers, data)
    return status, json.loads(reply) if reply else None


def relative(url):
    split = urllib.parse.urlsplit(url)
    assert split.port == PORT
    return split.path + "?" + split.query


class CloudStorageTest(unittest.TestCase):
    def setUp(self):
        self.user, self.token = f"u-{uuid.uuid4()}", f"t-{uuid.uuid4()}"
        self.locker = str(uuid.uuid4())
        self.assertEqual(call("POST", "/_emulator/tokens",
                              {"token": self.token, "user_id": self.user})[0], 201)
        self.assertEqual(call("POST", "/_emulator/cloudstorage/lockers",
                              {"locker_id": self.locker, "user_id": self.user})[0], 201)

    def upload(self, parts):
        status, reply = call("POST", "/v1/urls/uploads",
                             {"uploadable_objects": [{"parts_count": len(parts)}]}, self.token)
        self.assertEqual(status, 200)
        upload = reply["uploads"][0]
        tags = []
        for part, content in zip(upload["upload_parts"], parts):
            status, head, _ = request("PUT", relative(part["url"]), body=content)
            self.assertEqual(status, 200)
            tags.append(next(line.split(": ", 1)[1] for line in head.split("\r\n")
                             if line.lower().startswith("etag:")))
        return upload["upload_id"], tags

    def complete(self, upload_id, parts):
        return call("POST", "/v1/uploaded-objects", {"creatable_objects": [
            {"completed_upload_parts": [{"etag": t, "part_number": n} for n, t in parts],
             "locker_id": self.locker, "upload_id": upload_id}]}, self.token)

    def test_api_calls_need_the_exact_bearer_form(self):
        self.assertEqual(call("GET", "/v1/quotas/self")[0], 401)
        status, _, _ = request("GET", "/v1/quotas/self", [f"Authorization: Bearer {self.token}"])
        self.assertEqual(status, 401)
        self.assertEqual(call("GET", "/v1/quotas/self", token=self.token)[0], 200)

    def test_presigned_urls_are_checked(self):
        status, reply = call("POST", "/v1/urls/uploads",
                             {"uploadable_objects": [{"parts_count": 1}]}, self.token)
        url = relative(reply["uploads"][0]["upload_parts"][0]["url"])
        tampered = url.replace("/parts/1?", "/parts/2?")
        self.assertEqual(request("PUT", tampered, body=b"x")[0], 403)
        self.assertEqual(request("PUT", url.split("&signature=")[0], body=b"x")[0], 403)
        self.assertEqual(request("PUT", url, body=b"x")[0], 200)

    def test_completion_checks_parts_and_is_idempotent(self):
        upload_id, tags = self.upload([b"ab", b"cd"])
        self.assertEqual(self.complete(upload_id, [(1, tags[0])])[0], 400)
        self.assertEqual(self.complete(upload_id, [(2, tags[1]), (1, tags[0])])[0], 400)
        self.assertEqual(self.complete(upload_id, [(1, '"x"'), (2, tags[1])])[0], 400)
        status, first = self.complete(upload_id, [(1, tags[0]), (2, tags[1])])
        self.assertEqual(status, 200)
        self.assertEqual(self.complete(upload_id, [(1, tags[0]), (2, tags[1])]), (200, first))
        object_id = first["uploaded_objects"][0]["uploaded_object_id"]
        status, reply = call("GET", f"/_emulator/cloudstorage/objects/{object_id}")
        self.assertEqual((status, reply["size"]), (200, 4))

    def test_other_users_lockers_are_forbidden(self):
        other = str(uuid.uuid4())
        call("POST", "/_emulator/cloudstorage/lockers", {"locker_id": other, "user_id": "x"})
        upload_id, tags = self.upload([b"z"])
        self.locker, mine = other, self.locker
        self.assertEqual(self.complete(upload_id, [(1, tags[0])])[0], 403)
        for target in (f"/v1/uploaded-objects?locker_id={other}&limit=10",
                       f"/v1/uploaded-objects?locker_id={uuid.uuid4()}&limit=10"):
            self.assertEqual(call("GET", target, token=self.token)[0], 403)
        self.assertEqual(call("DELETE", f"/v1/uploaded-objects?locker_id={other}",
                              token=self.token)[0], 403)
        self.assertEqual(call("GET", f"/v1/uploaded-objects?locker_id={mine}&limit=10",
                              token=self.token)[0], 200)

    def test_fault_rules_count_attempts_per_user(self):
        status, rule = call("POST", "/_emulator/faults", {
            "path": "/v1/quotas/self", "user_id": self.user, "attempts": [2], "status": 503})
        self.assertEqual(status, 201)
        codes = [call("GET", "/v1/quotas/self", token=self.token)[0] for _ in range(3)]
        self.assertEqual(codes, [200, 503, 200])
        [listed] = [r for r in call("GET", "/_emulator/faults")[1]["faults"]
                    if r["id"] == rule["id"]]
        self.assertEqual(listed["hits"], 3)
        self.assertEqual(request("DELETE", f"/_emulator/faults?user_id={self.user}")[0], 204)
        self.assertEqual(call("POST", "/_emulator/faults", {"bogus": 1})[0], 400)

    def test_request_log_keeps_api_bodies_and_masks_signatures(self):
        upload_id, tags = self.upload([b"hello"])
        log = call("GET", "/_emulator/requests?path_prefix=/storage/uploads/" + upload_id)[1]
        [put] = log["requests"]
        self.assertEqual((put["body"], put["body_size"], put["user_id"]), (None, 5, self.user))
        self.assertIn("signature=***", put["query"])
        log = call("GET", "/_emulator/requests?path_prefix=/v1/urls/uploads")[1]["requests"]
        mine = [r for r in log if r["user_id"] == self.user]
        self.assertEqual(mine[-1]["body"], '{"uploadable_objects": [{"parts_count": 1}]}')


if __name__ == "__main__":
    unittest.main()
