"""The analytics hit intake and the marketing event intake."""

import json
import os
import sys
import unittest
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_emulator import request  # noqa: E402

DEFAULT_KEY = "0123456789abcdef0123456789abcdef"
JSON = "Content-Type: application/json"


def post(path, body, headers=(JSON,)):
    if not isinstance(body, bytes):
        body = json.dumps(body).encode()
    status, _, answer = request("POST", path, list(headers), body)
    return status, (json.loads(answer) if answer else None)


def hit(**changes):
    value = {"t": "event", "cid": "C", "ec": "fileManagement", "ea": "quitApp", "el": "", "ev": 0}
    value.update(changes)
    return {k: v for k, v in value.items() if v is not None}


class AnalyticsIntakeTest(unittest.TestCase):
    def test_good_hits_are_accepted(self):
        for body in (hit(), hit(cm1=0, cd2="app", ua="Debian", sr="1x1", z="abcdEFG1", vp="2x2"),
                     hit(geoid="DE", dt="searchScreen", dp="1.0", cd1="1.0", av="1.0", dh="d")):
            with self.subTest(body=body):
                self.assertEqual(post("/appevent", body, ["Content-Type: application/json;charset=utf-8"]),
                                 (200, {}))

    def test_bad_hits_are_refused_with_a_json_error(self):
        cases = [
            (hit(t="pageview"), (JSON,)),
            (hit(cid=None), (JSON,)),
            (hit(el=None), (JSON,)),
            (hit(ev="0"), (JSON,)),
            (hit(ev=True), (JSON,)),
            (hit(ev=1.5), (JSON,)),
            (hit(cm1="2"), (JSON,)),
            (hit(cd2=3), (JSON,)),
            (hit(extra="x"), (JSON,)),
            ([hit()], (JSON,)),
            (b"{not json", (JSON,)),
            (hit(), ("Content-Type: application/x-www-form-urlencoded",)),
            (hit(), ()),
        ]
        for body, headers in cases:
            with self.subTest(body=body, headers=headers):
                status, answer = post("/appevent", body, headers)
                self.assertEqual(status, 400)
                self.assertIsInstance(answer, dict)
                self.assertIn("message", answer)


class MarketingIntakeTest(unittest.TestCase):
    def test_key_body_and_label_are_checked(self):
        good = {"email": "a@example.com", "eventName": "firstAppStart"}
        key = "Api-Key: " + DEFAULT_KEY
        cases = [
            (good, (key, JSON), 200, "Success"),
            (good, (JSON,), 401, "BadApiKey"),
            (good, ("Api-Key: 00", JSON), 401, "BadApiKey"),
            (good, (key,), 400, "BadJsonBody"),
            (b"email=a", (key, JSON), 400, "BadJsonBody"),
            ({"email": "a@example.com"}, (key, JSON), 400, "BadParams"),
            ({"email": 1, "eventName": "x"}, (key, JSON), 400, "BadParams"),
        ]
        for body, headers, status, code in cases:
            with self.subTest(body=body, headers=headers):
                got_status, answer = post("/api/events/track", body, headers)
                self.assertEqual(got_status, status)
                self.assertEqual(answer["code"], code)
                if status == 401:
                    self.assertEqual(answer, {"msg": "Invalid API key", "code": "BadApiKey"})
                if status == 200:
                    self.assertEqual(answer, {"msg": "", "code": "Success"})

    def test_the_key_is_set_through_control_and_masked_in_the_log(self):
        # Set to the value it has: the emulator is shared with cases running at the same time.
        status, _, _ = request("PUT", "/_emulator/marketing/api-key", [JSON],
                               json.dumps({"key": DEFAULT_KEY}).encode())
        self.assertEqual(status, 204)
        for bad in (b'{"key": ""}', b'{"key": 1}', b'[]', b'{'):
            with self.subTest(body=bad):
                status, _, _ = request("PUT", "/_emulator/marketing/api-key", [JSON], bad)
                self.assertEqual(status, 400)
        body = {"email": uuid.uuid4().hex + "@example.com", "eventName": "masterPassCreateSuccess"}
        self.assertEqual(post("/api/events/track", body, ("Api-Key: " + DEFAULT_KEY, JSON))[0], 200)
        _, _, listed = request("GET", "/_emulator/requests?path_prefix=/api/events/track")
        entries = json.loads(listed)["requests"]
        self.assertNotIn(DEFAULT_KEY, json.dumps([e["headers"] for e in entries]))
        mine = [e for e in entries if e["body"] and body["email"] in e["body"]]
        self.assertEqual([json.loads(e["body"]) for e in mine], [body])


if __name__ == "__main__":
    unittest.main()
