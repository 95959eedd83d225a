"""The update feed, the remote-configuration values and the crash-report intake."""

import base64
import datetime
import hashlib
import json
import os
import sys
import unittest
import uuid

import nacl.exceptions
import nacl.signing

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_emulator import INFO, request  # noqa: E402


def call(method, target, value=None, headers=(), body=None):
    if body is None:
        body = json.dumps(value).encode() if value is not None else b""
    status, _, answer = request(method, target, headers, body)
    return status, (json.loads(answer) if answer else None)


def name():
    return uuid.uuid4().hex[:16]


def relative(url):
    return url.split("127.0.0.1:" + INFO["port"], 1)[1]


def verify(record):
    text = "cofferix-update\n{version}\n{build}\n{size}\n{sha256}\n{platform}\n{expires}".format(
        **record)
    key = nacl.signing.VerifyKey(base64.b64decode(INFO["updates_public_key"]))
    try:
        key.verify(text.encode(), base64.b64decode(record["signature"]))
        return True
    except nacl.exceptions.BadSignatureError:
        return False


class UpdatesTest(unittest.TestCase):
    def publish(self, channel, package, tamper=None, version="2.0.1", build="7"):
        target = f"/_emulator/updates/publish?version={version}&build={build}&channel={channel}"
        if tamper:
            target += "&tamper=" + tamper
        return call("POST", target, body=package)

    def test_empty_channel_answers_no_update(self):
        status, _ = call("GET", f"/channels/{name()}/linux/amd64/appcast.json")
        self.assertEqual(status, 204)

    def test_published_release_is_signed_and_its_package_served(self):
        channel, package = name(), os.urandom(70000)
        self.assertEqual(self.publish(channel, package, version="1.0.0")[0], 201)
        self.assertEqual(self.publish(channel, package)[0], 201)
        status, record = call("GET", f"/channels/{channel}/linux/amd64/appcast.json")
        self.assertEqual(status, 200)
        self.assertEqual(set(record), {"version", "build", "url", "size", "sha256", "platform",
                                       "expires", "signature", "releaseNotesURL"})
        self.assertEqual(record["platform"], "linux/amd64")
        expires = datetime.datetime.strptime(record["expires"], "%Y-%m-%dT%H:%M:%SZ")
        self.assertGreater(expires, datetime.datetime.utcnow() + datetime.timedelta(days=29))
        self.assertEqual((record["version"], record["build"]), ("2.0.1", "7"))
        self.assertEqual(record["size"], len(package))
        self.assertEqual(record["sha256"], hashlib.sha256(package).hexdigest())
        self.assertTrue(record["url"].startswith("https://"))
        self.assertTrue(verify(record))
        status, _, body = request("GET", relative(record["url"]))
        self.assertEqual((status, body), (200, package))
        self.assertEqual(call("DELETE", f"/_emulator/updates?channel={channel}")[0], 204)
        self.assertEqual(call("GET", f"/channels/{channel}/linux/amd64/appcast.json")[0], 204)

    def test_tampered_records(self):
        package = b"package bytes"
        for tamper in ("signature", "hash", "size"):
            with self.subTest(tamper=tamper):
                status, record = self.publish(name(), package, tamper)
                self.assertEqual(status, 201)
                self.assertEqual(verify(record), tamper != "signature")
                self.assertEqual(record["size"] == len(package), tamper != "size")
                self.assertEqual(record["sha256"] == hashlib.sha256(package).hexdigest(),
                                 tamper != "hash")

    def test_platform_and_expiry_are_signed_as_given(self):
        channel = name()
        query = "platform=linux/arm64&expires=2020-01-02T03:04:05Z"
        status, record = call("POST", f"/_emulator/updates/publish?version=2.0&build=1&"
                                      f"channel={channel}&{query}", body=b"p")
        self.assertEqual(status, 201)
        self.assertEqual((record["platform"], record["expires"]),
                         ("linux/arm64", "2020-01-02T03:04:05Z"))
        self.assertTrue(verify(record))
        self.assertFalse(verify({**record, "platform": "linux/amd64"}))
        self.assertEqual(call("GET", f"/channels/{channel}/linux/amd64/appcast.json"),
                         (200, record))

    def test_bad_publications_are_refused(self):
        for query in ("version=1.x&build=1", "version=1.0&build=b", "version=1.0&build=1&tamper=x",
                      "version=1.0&build=1&channel=../x", "version=1.0&build=1&platform=linux",
                      "version=1.0&build=1&expires=2020-01-02"):
            with self.subTest(query=query):
                self.assertEqual(call("POST", "/_emulator/updates/publish?" + query,
                                      body=b"x")[0], 400)
        self.assertEqual(call("GET", "/packages/..%2Femulator.sqlite")[0], 404)


class RemoteConfigTest(unittest.TestCase):
    def test_values_are_set_per_project(self):
        project = name()
        self.assertEqual(call("GET", f"/projects/{project}/v1/values"), (200, {"values": {}}))
        values = {"DROPBOX_API_KEY": "abc", "forceUpdate": True}
        self.assertEqual(call("POST", f"/_emulator/remote-config?project={project}",
                              {"values": values})[0], 200)
        self.assertEqual(call("GET", f"/projects/{project}/v1/values"), (200, {"values": values}))
        self.assertEqual(call("POST", "/_emulator/remote-config", {"values": 3})[0], 400)


class CrashReportsTest(unittest.TestCase):
    def test_intake_checks_key_and_body(self):
        project = name()
        target = f"/projects/{project}/v1/reports"
        key = "Crash-Api-Key: " + INFO["crash_reports_api_key"]
        good = {"kind": "nonfatal", "message": "m", "breadcrumbs": ["a"], "appVersion": "1",
                "os": "Linux", "time": "2026-01-01T00:00:00Z"}
        cases = [((), good, 401), (("Crash-Api-Key: " + "0" * 32,), good, 401),
                 ((key,), {**good, "kind": "other"}, 400), ((key,), {**good, "message": 5}, 400),
                 ((key,), good, 201)]
        for headers, body, expected in cases:
            with self.subTest(headers=headers, body=body):
                self.assertEqual(call("POST", target, body, headers)[0], expected)
        status, listed = call("GET", f"/_emulator/crash-reports?project={project}")
        self.assertEqual(status, 200)
        self.assertEqual(len(listed["reports"]), 1)
        self.assertEqual(listed["reports"][0]["message"], "m")
        _, logged = call("GET", "/_emulator/requests?path_prefix=" + target)
        headers = [dict((n.lower(), v) for n, v in entry["headers"])
                   for entry in logged["requests"]]
        self.assertTrue(all(h.get("crash-api-key", "***") == "***" for h in headers))
        self.assertNotIn(INFO["crash_reports_api_key"], json.dumps(logged))


if __name__ == "__main__":
    unittest.main()
