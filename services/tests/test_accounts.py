"""The account service: token renewal, the current user and services, the sign-in exchange."""

import base64
import hashlib
import json
import os
import secrets
import sys
import unittest
import urllib.parse
import uuid

from nacl.signing import SigningKey

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from organization_fixtures import organization_user_json  # noqa: E402
from test_emulator import logged, request  # noqa: E402

TOKEN_KEYS = {"user_id", "token", "renew_token", "expires_at", "renew_expires_at", "created_at",
              "updated_at"}


def call(method, target, body=None, token=None):
    headers = ["Content-Type: application/json"]
    if token is not None:
        headers.append(f"Authorization: Bearer token:{token}")
    data = json.dumps(body).encode() if body is not None else b""
    status, _, answer = request(method, target, headers, data)
    return status, json.loads(answer) if answer else None


def new_account(**fields):
    body = {"email": f"{uuid.uuid4().hex}@example.com", **fields}
    status, account = call("POST", "/_emulator/accounts", body)
    assert status == 201, account
    return account


def b64(data):
    return base64.b64encode(data).decode()


def renew(renew_token, token=None):
    return call("POST", "/v1/users/tokens/renew", {"renew_token": renew_token}, token)


class RenewTest(unittest.TestCase):
    def test_renewal_answers_a_new_pair_whose_renew_token_works_once(self):
        account = new_account()
        status, pair = renew(account["renew_token"], "expired-token")
        self.assertEqual(status, 200)
        self.assertEqual(set(pair), TOKEN_KEYS)
        self.assertEqual(pair["user_id"], account["user_id"])
        self.assertRegex(pair["expires_at"], r"\A\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+0000\Z")
        self.assertNotEqual(pair["renew_token"], account["renew_token"])
        # the old access token stays valid until revoked; the new one works too
        for token in (account["token"], pair["token"]):
            self.assertEqual(call("GET", "/v2/users/current", token=token)[0], 200)
        self.assertEqual(renew(account["renew_token"]),
                         (400, {"errors": {"code": 2018, "message": "renew token not found"}}))
        self.assertEqual(renew(pair["renew_token"])[0], 200)

    def test_refusals(self):
        account = new_account()
        call("POST", "/_emulator/accounts/renew-tokens/expire",
             {"renew_token": account["renew_token"]})
        rows = [("missing", {}, 1000), ("empty", {"renew_token": ""}, 1000),
                ("not text", {"renew_token": 5}, 1000),
                ("unknown", {"renew_token": "nope"}, 2018),
                ("expired", {"renew_token": account["renew_token"]}, 1004)]
        for name, body, code in rows:
            with self.subTest(name):
                status, answer = call("POST", "/v1/users/tokens/renew", body)
                self.assertEqual(status, 400)
                self.assertEqual(answer["errors"]["code"], code)

    def test_log_masks_the_renew_token_but_shows_an_empty_one(self):
        # The emulator is shared with the whole test run: only the entries of this test count.
        account = new_account()
        marker = uuid.uuid4().hex
        for renew_token in (account["renew_token"], ""):
            request("POST", "/v1/users/tokens/renew",
                    ["Content-Type: application/json", f"X-Test-Marker: {marker}"],
                    json.dumps({"renew_token": renew_token}).encode())
        bodies = [json.loads(r["body"]) for r in logged("/v1/users/tokens/renew")
                  if marker in json.dumps(r["headers"])]
        self.assertEqual(bodies, [{"renew_token": "***"}, {"renew_token": ""}])


class UserTest(unittest.TestCase):
    def test_current_user_has_optional_keys_only_when_seeded(self):
        plain = new_account()
        status, user = call("GET", "/v2/users/current", token=plain["token"])
        self.assertEqual(status, 200)
        self.assertEqual(set(user), {"id", "email", "salt", "created_at", "updated_at",
                                     "verified", "uuid"})
        self.assertEqual((user["id"], user["uuid"], user["verified"]),
                         (plain["user_id"], plain["uuid"], True))
        member = organization_user_json("admin")
        seeded = new_account(verified=False, cloud_uri="https://cloud", test_group=7,
                             organization_user=member)
        _, user = call("GET", "/v2/users/current", token=seeded["token"])
        self.assertEqual((user["verified"], user["cloud_uri"], user["test_group"],
                          user["organization_user"]), (False, "https://cloud", 7, member))

    def test_an_account_is_updated_by_its_number(self):
        first = new_account(user_id=987654321012)
        again = new_account(user_id=987654321012, test_group=3)
        self.assertEqual((again["user_id"], again["uuid"]), (first["user_id"], first["uuid"]))
        status, read = call("GET", "/_emulator/accounts/987654321012")
        self.assertEqual((status, read["user"]["test_group"]), (200, 3))

    def test_services_default_and_seeded(self):
        _, services = call("GET", "/v1/users/services", token=new_account()["token"])
        self.assertEqual(len(services), 1)
        self.assertEqual((services[0]["active"], services[0]["subscription_type"],
                          services[0]["service"]["identifier"]), (True, "Freemium", "locker"))
        seeded = new_account(services=[{"subscription_type": "Business",
                                        "service": {"identifier": "locker_business"}}])
        _, services = call("GET", "/v1/users/services", token=seeded["token"])
        self.assertEqual((services[0]["subscription_type"],
                          services[0]["service"]["identifier"]), ("Business", "locker_business"))

    def test_a_bad_token_is_refused_in_the_account_form(self):
        for path in ("/v2/users/current", "/v1/users/services", "/v2/users/identities/items"):
            with self.subTest(path):
                status, answer = call("GET", path, token="unknown")
                self.assertEqual(status, 401)
                self.assertEqual(set(answer["errors"]), {"code", "message"})

    def test_vaults_report_the_account_number(self):
        account = new_account()
        identity, item = SigningKey.generate(), SigningKey.generate()
        identity_id, key_id = uuid.uuid4().hex, uuid.uuid4().hex
        call("POST", "/_emulator/vaults/identities",
             {"user_id": str(account["user_id"]), "identity_id": identity_id,
              "identity_key_id": key_id, "public_key": b64(identity.verify_key.encode())})

        def signed(key, text):
            return b64(key.sign(text.encode()).signature)
        status, _ = call("POST", "/v2/users/identities/items", [{
            "item_id": uuid.uuid4().hex, "type": "item", "value": "dmFsdWU=",
            "public_key": b64(item.verify_key.encode()), "encrypted_value_key": "a2V5",
            "value_signature": signed(item, "dmFsdWU="),
            "editor_signature": signed(identity, "dmFsdWU="),
            "item_key": {"identity_key_id": key_id, "encrypted_item_private_key": "c2VhbGVk",
                         "item_signature": signed(item, "c2VhbGVk"),
                         "sharer_signature": signed(identity, "c2VhbGVk")}}], account["token"])
        self.assertEqual(status, 201)
        _, listing = call("GET", "/v2/users/identities/items",
                          {"identity_id": identity_id, "type": ["item"]}, account["token"])
        entry = listing["items"][0]["item_key"]
        self.assertEqual((entry["user_id"], entry["sharer_user_id"]),
                         (account["user_id"], account["user_id"]))


class SignInTest(unittest.TestCase):
    def _attempt(self, verifier):
        challenge = hashlib.sha256(verifier.encode()).hexdigest()
        status, answer = call("POST", "/v1/users/oauth/login", {
            "challenge": challenge, "login_success_redirect_uri": "https://site/ok",
            "signup_success_redirect_uri": "https://site/new",
            "failure_redirect_uri": "https://site/bad", "preferred_flow": "login"})
        self.assertEqual(status, 200)
        self.assertIn("/signin?attempt=" + answer["attempt"], answer["redirect_uri"])
        return answer["attempt"]

    def _exchange(self, attempt, verifier, exchange):
        query = urllib.parse.urlencode({"attempt": attempt, "verifier": verifier,
                                        "exchange_token": exchange})
        return call("GET", "/v1/users/oauth/token?" + query)

    def test_exchange_once_with_the_verifier_of_the_challenge(self):
        account = new_account()
        verifier = "a+b/c=="  # "+" must arrive as itself, sent percent-encoded
        attempt = self._attempt(verifier)
        _, completed = call("POST", "/_emulator/accounts/oauth/complete",
                            {"attempt": attempt, "user_id": account["user_id"]})
        exchange = completed["exchange_token"]
        self.assertEqual(self._exchange(attempt, "wrong", exchange)[1]["errors"]["code"], 1102)
        self.assertEqual(self._exchange(attempt, verifier, "wrong")[1]["errors"]["code"], 1103)
        status, pair = self._exchange(attempt, verifier, exchange)
        self.assertEqual((status, set(pair), pair["user_id"]), (200, TOKEN_KEYS,
                                                                account["user_id"]))
        status, answer = self._exchange(attempt, verifier, exchange)
        self.assertEqual((status, answer["errors"]["code"]), (400, 1103))
        logged_query = [r["query"] for r in logged("/v1/users/oauth/token")
                        if attempt in r["query"]][-1]
        self.assertNotIn(exchange, logged_query)
        self.assertIn("verifier=***", logged_query)

    def test_a_literal_plus_is_a_space(self):
        account = new_account()
        attempt = self._attempt("a b")
        _, completed = call("POST", "/_emulator/accounts/oauth/complete",
                            {"attempt": attempt, "user_id": account["user_id"]})
        query = f"attempt={attempt}&verifier=a+b&exchange_token={completed['exchange_token']}"
        self.assertEqual(call("GET", "/v1/users/oauth/token?" + query)[0], 200)

    def test_login_refusals_are_400(self):
        good = {"challenge": "0" * 64, "login_success_redirect_uri": "a",
                "signup_success_redirect_uri": "b", "failure_redirect_uri": "c",
                "preferred_flow": "registration"}
        rows = [("upper-case challenge", {**good, "challenge": "A" * 64}),
                ("short challenge", {**good, "challenge": "0" * 63}),
                ("no failure page", {k: v for k, v in good.items()
                                     if k != "failure_redirect_uri"}),
                ("unknown flow", {**good, "preferred_flow": "other"})]
        for name, body in rows:
            with self.subTest(name):
                self.assertEqual(call("POST", "/v1/users/oauth/login", body)[0], 400)
        self.assertEqual(self._exchange("nope", "v", "e")[1]["errors"]["code"], 1101)

    def test_logout_revokes_the_access_and_renew_token(self):
        account = new_account()
        self.assertEqual(call("POST", "/v1/users/oauth/logout", {}, account["token"]), (200, {}))
        self.assertEqual(call("GET", "/v2/users/current", token=account["token"])[0], 401)
        self.assertEqual(renew(account["renew_token"])[1]["errors"]["code"], 2018)
        self.assertEqual(call("POST", "/v1/users/oauth/logout", {}, account["token"])[0], 401)

    def test_revoke_and_sessions(self):
        account = new_account()
        _, other = call("POST", "/_emulator/accounts/sessions", {"user_id": account["user_id"]})
        call("POST", "/_emulator/accounts/tokens/revoke", {"token": account["token"]})
        self.assertEqual(call("GET", "/v2/users/current", token=account["token"])[0], 401)
        self.assertEqual(call("GET", "/v2/users/current", token=other["token"])[0], 200)
        self.assertEqual(renew(account["renew_token"])[0], 200)


class FaultFormTest(unittest.TestCase):
    def test_error_code_and_raw_body(self):
        path = "/test/echo/" + uuid.uuid4().hex
        rows = [({"status": 400, "error_code": 2018, "message": "gone"},
                 b'{"errors":{"code":2018,"message":"gone"}}'),
                ({"status": 404, "body": ""}, b""),
                ({"status": 500, "body": '{"errors":[]}'}, b'{"errors":[]}')]
        for rule, expected in rows:
            with self.subTest(rule):
                _, added = call("POST", "/_emulator/faults", {"path": path, **rule})
                status, _, body = request("GET", path)
                call("DELETE", f"/_emulator/faults/{added['id']}")
                self.assertEqual((status, body), (rule["status"], expected))

    def test_status_redirect_to_another_origin(self):
        status, head, _ = request("GET", "/test/status/302?location=" +
                                  urllib.parse.quote("https://elsewhere.example/x", safe=""))
        self.assertEqual(status, 302)
        self.assertIn("Location: https://elsewhere.example/x", head)
        self.assertEqual(request("GET", "/test/status/302?location=a%0d%0aX:%20y")[0], 400)


if __name__ == "__main__":
    unittest.main()
