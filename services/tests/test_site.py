"""The product's web site: the sign-in and sign-up pages of an attempt and where they lead."""

import hashlib
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_accounts import call, new_account  # noqa: E402
from test_emulator import INFO, logged, request  # noqa: E402

BROWSER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tools",
                       "test-browser")

PAGES = {"login_success_redirect_uri": "/vexoaccount-login-success/?return=1&redirect_upon_open=1",
         "signup_success_redirect_uri":
             "/vexoaccount-signup-success/?return=1&redirect_upon_open=1",
         "failure_redirect_uri": "/vexoaccount-auth-error/?return=1&redirect_upon_open=1"}
CALLBACK = re.compile(r'href="(cofferix://login\?[^"]*)"')


def attempt(verifier, flow="login"):
    status, answer = call("POST", "/v1/users/oauth/login", {
        "challenge": hashlib.sha256(verifier.encode()).hexdigest(), "preferred_flow": flow,
        **PAGES})
    assert status == 200, answer
    return answer


def post_form(fields):
    body = urllib.parse.urlencode(fields).encode()
    return request("POST", "/signin", ["Content-Type: application/x-www-form-urlencoded"], body)


def location(head):
    for line in head.split("\r\n"):
        name, _, value = line.partition(":")
        if name.lower() == "location":
            return value.strip()
    return None


def seeded_account(password):
    account = new_account()
    _, read = call("GET", f"/_emulator/accounts/{account['user_id']}")
    email = read["user"]["email"]
    status, _ = call("POST", "/_emulator/site/accounts", {"email": email, "password": password})
    assert status == 204
    return account, email


def exchange(attempt_id, verifier, token):
    query = urllib.parse.urlencode({"attempt": attempt_id, "verifier": verifier,
                                    "exchange_token": token})
    return call("GET", "/v1/users/oauth/token?" + query)


class SignInPageTest(unittest.TestCase):
    def test_form_then_success_page_with_a_working_callback(self):
        account, email = seeded_account("correct horse")
        answer = attempt("v+/=")
        page = urllib.parse.urlsplit(answer["redirect_uri"])
        status, _, body = request("GET", f"{page.path}?{page.query}")
        self.assertEqual(status, 200)
        self.assertIn(f'name="attempt" value="{answer["attempt"]}"', body.decode())
        status, head, _ = post_form({"attempt": answer["attempt"], "email": email,
                                     "password": "correct horse"})
        self.assertEqual(status, 303)
        target = urllib.parse.urlsplit(location(head))
        self.assertEqual(target.path, "/vexoaccount-login-success/")
        query = urllib.parse.parse_qs(target.query)
        self.assertEqual((query["return"], query["redirect_upon_open"]), (["1"], ["1"]))
        status, _, body = request("GET", f"{target.path}?{target.query}")
        self.assertEqual(status, 200)
        callbacks = CALLBACK.findall(body.decode())
        self.assertEqual(len(callbacks), 1)
        callback = urllib.parse.urlsplit(callbacks[0].replace("&amp;", "&"))
        items = urllib.parse.parse_qs(callback.query)
        self.assertEqual(items["action"], ["login"])
        self.assertIn("<script>", body.decode())
        status, pair = exchange(answer["attempt"], "v+/=", items["exchange_token"][0])
        self.assertEqual((status, pair["user_id"]), (200, account["user_id"]))
        # the password never reaches the request log
        self.assertNotIn("correct horse", json.dumps(logged("/signin")))

    def test_wrong_password_and_unknown_address_go_to_the_failure_page(self):
        _, email = seeded_account("right")
        rows = [("wrong password", email, "wrong"), ("no password", email, ""),
                ("unknown address", f"{uuid.uuid4().hex}@example.com", "right")]
        for name, address, password in rows:
            with self.subTest(name):
                answer = attempt("v")
                status, head, _ = post_form({"attempt": answer["attempt"], "email": address,
                                             "password": password})
                self.assertEqual(status, 303)
                target = urllib.parse.urlsplit(location(head))
                self.assertEqual(target.path, "/vexoaccount-auth-error/")
                _, _, body = request("GET", f"{target.path}?{target.query}")
                self.assertNotIn(b"cofferix://", body)
                # the attempt stays open
                self.assertEqual(request("GET", f"/signin?attempt={answer['attempt']}")[0], 200)

    def test_registration_creates_a_verified_account_without_identity(self):
        answer = attempt("s", flow="registration")
        email = f"{uuid.uuid4().hex}@example.com"
        _, _, body = request("GET", f"/signin?attempt={answer['attempt']}")
        self.assertIn(b"Create account", body)
        status, head, _ = post_form({"attempt": answer["attempt"], "email": email,
                                     "password": "new secret"})
        target = urllib.parse.urlsplit(location(head))
        self.assertEqual((status, target.path), (303, "/vexoaccount-signup-success/"))
        _, _, page = request("GET", f"{target.path}?{target.query}")
        items = urllib.parse.parse_qs(urllib.parse.urlsplit(
            CALLBACK.findall(page.decode())[0].replace("&amp;", "&")).query)
        self.assertEqual(items["action"], ["signup"])
        status, pair = exchange(answer["attempt"], "s", items["exchange_token"][0])
        self.assertEqual(status, 200)
        _, user = call("GET", "/v2/users/current", token=pair["token"])
        self.assertEqual((user["email"], user["verified"]), (email, True))
        self.assertEqual(len(user["uuid"]), 36)
        self.assertEqual(call("GET", "/v2/users/identities", token=pair["token"]), (200, []))
        # the same address cannot sign up twice
        again = attempt("t", flow="registration")
        status, head, _ = post_form({"attempt": again["attempt"], "email": email,
                                     "password": "x"})
        self.assertEqual(urllib.parse.urlsplit(location(head)).path, "/vexoaccount-auth-error/")

    def test_used_unknown_and_hostile_attempts(self):
        account, email = seeded_account("pw")
        answer = attempt("u")
        _, head, _ = post_form({"attempt": answer["attempt"], "email": email, "password": "pw"})
        token = urllib.parse.parse_qs(urllib.parse.urlsplit(location(head)).query)
        exchange(answer["attempt"], "u", token["exchange_token"][0])
        rows = [f"/signin?attempt={answer['attempt']}", "/signin?attempt=nope", "/signin",
                "/signin?attempt=%3Cscript%3E"]
        for target in rows:
            with self.subTest(target):
                status, _, body = request("GET", target)
                self.assertEqual(status, 404)
                self.assertNotIn(b"<script>", body)
        self.assertEqual(post_form({"attempt": answer["attempt"], "email": email,
                                    "password": "pw"})[0], 404)
        for query in ("", "exchange_token=%22%3E%3Cscript%3E"):
            with self.subTest(query):
                status, _, body = request("GET", "/vexoaccount-login-success/?" + query)
                self.assertEqual(status, 400)
                self.assertNotIn(b"cofferix://", body)

    def test_the_success_page_hands_back_the_clients_state(self):
        for query, state in (("exchange_token=abc&state=S-1_x", ["S-1_x"]),
                             ("exchange_token=abc", None)):
            with self.subTest(query):
                status, _, body = request("GET", "/vexoaccount-login-success/?" + query)
                self.assertEqual(status, 200)
                callback = CALLBACK.findall(body.decode())[0].replace("&amp;", "&")
                items = urllib.parse.parse_qs(urllib.parse.urlsplit(callback).query)
                self.assertEqual(items.get("state"), state)
        status, _, body = request("GET", "/vexoaccount-login-success/?exchange_token=abc"
                                         "&state=%22%3E%3Cscript%3E")
        self.assertEqual(status, 400)
        self.assertNotIn(b"cofferix://", body)

    def test_web_password_control_and_download_page(self):
        self.assertEqual(call("POST", "/_emulator/site/accounts",
                              {"email": "nobody@example.com", "password": "p"})[0], 404)
        self.assertEqual(call("POST", "/_emulator/site/accounts", {"email": "a@b"})[0], 400)
        status, head, body = request("GET", "/download/linux/")
        self.assertEqual(status, 200)
        self.assertIn("text/html", head)


def browse(url, email, password):
    """Runs the test browser on the page with xdg-open a recorder: its exit status, what it
    opened and the steps it logged."""
    with tempfile.TemporaryDirectory() as folder:
        opened, log = os.path.join(folder, "opened"), os.path.join(folder, "log")
        recorder = os.path.join(folder, "xdg-open")
        with open(recorder, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s" "$1" > "{opened}"\n')
        os.chmod(recorder, 0o755)
        env = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"],
                   COFFERIX_TEST_BROWSER_CA=INFO["ca"], COFFERIX_TEST_BROWSER_EMAIL=email,
                   COFFERIX_TEST_BROWSER_PASSWORD=password, COFFERIX_TEST_BROWSER_LOG=log)
        run = subprocess.run([BROWSER, url], env=env, capture_output=True, timeout=60)
        texts = []
        for path in (opened, log):
            with open(path) if os.path.exists(path) else open(os.devnull) as f:
                texts.append(f.read())
        return run.returncode, texts[0], texts[1]


class TestBrowserTest(unittest.TestCase):
    """The test browser completes a page and hands the callback to xdg-open (a recorder here)."""

    def browse(self, url, email, password):
        return browse(url, email, password)[:2]

    def test_login_and_signup_open_the_callback(self):
        account, email = seeded_account("pw")
        rows = [("login", email, "pw", "login"),
                ("registration", f"{uuid.uuid4().hex}@example.com", "new", "signup")]
        for flow, address, password, action in rows:
            with self.subTest(flow):
                answer = attempt("b", flow)
                status, opened = self.browse(answer["redirect_uri"], address, password)
                self.assertEqual(status, 0)
                items = urllib.parse.parse_qs(urllib.parse.urlsplit(opened).query)
                self.assertTrue(opened.startswith("cofferix://login?"))
                self.assertEqual(items["action"], [action])
                self.assertEqual(exchange(answer["attempt"], "b",
                                          items["exchange_token"][0])[0], 200)

    def test_a_wrong_password_opens_nothing(self):
        _, email = seeded_account("pw")
        self.assertEqual(self.browse(attempt("c")["redirect_uri"], email, "no"), (1, ""))


if __name__ == "__main__":
    unittest.main()
