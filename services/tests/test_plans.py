"""The plans: the upgrade page, its purchase form, the purchase control call and the test
browser's purchase button."""

import os
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_accounts import call, new_account  # noqa: E402
from test_emulator import INFO, logged, request  # noqa: E402
from test_site import browse, seeded_account  # noqa: E402

QUERY = "utm_campaign=cofferix_go_cloud_premium&utm_medium=app&utm_source=linux"


def plan(account):
    status, services = call("GET", "/v1/users/services", token=account["token"])
    assert status == 200, services
    return [(s["subscription_type"], s["active"], s["service"]["identifier"]) for s in services]


def post_purchase(fields, query=QUERY):
    body = urllib.parse.urlencode(fields).encode()
    return request("POST", "/upgrade/?" + query,
                   ["Content-Type: application/x-www-form-urlencoded"], body)


class UpgradePageTest(unittest.TestCase):
    def test_page_keeps_the_campaign_in_its_form(self):
        status, head, body = request("GET", "/upgrade/?" + QUERY)
        self.assertEqual(status, 200)
        self.assertIn("text/html", head)
        self.assertIn(f'action="/upgrade/?{QUERY.replace("&", "&amp;")}"', body.decode())
        self.assertEqual(logged("/upgrade/")[-1]["query"], QUERY)
        # a hostile query is escaped, never markup
        status, _, body = request("GET", "/upgrade/?utm_source=%22%3E%3Cscript%3E")
        self.assertEqual(status, 200)
        self.assertNotIn(b"<script>", body)

    def test_form_buys_premium_for_the_account_of_the_web_password(self):
        account, email = seeded_account("buy it")
        self.assertEqual(plan(account), [("Freemium", True, "locker")])
        status, _, body = post_purchase({"email": email, "password": "buy it",
                                         "purchase": "premium"})
        self.assertEqual(status, 200)
        self.assertIn(b'id="purchase-done"', body)
        self.assertEqual(plan(account), [("Premium", True, "locker")])
        _, services = call("GET", "/v1/users/services", token=account["token"])
        self.assertRegex(services[0]["expires_at"], r"\A\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+0000\Z")
        self.assertNotIn("buy it", str(logged("/upgrade/")))

    def test_wrong_or_missing_credentials_buy_nothing(self):
        account, email = seeded_account("right")
        rows = [("wrong password", {"email": email, "password": "wrong"}),
                ("no password", {"email": email}),
                ("unknown address", {"email": "nobody@example.com", "password": "right"}),
                ("empty form", {})]
        for name, fields in rows:
            with self.subTest(name):
                status, _, body = post_purchase(fields)
                self.assertEqual(status, 403)
                self.assertIn(b'id="purchase-failed"', body)
                self.assertIn(b'id="purchase"', body)
        self.assertEqual(plan(account), [("Freemium", True, "locker")])
        self.assertEqual(request("POST", "/upgrade/", [], b"x" * (17 * 1024))[0], 413)

    def test_control_call(self):
        account = new_account()
        self.assertEqual(call("POST", "/_emulator/plans/purchase",
                              {"user_id": account["user_id"]})[0], 204)
        self.assertEqual(plan(account), [("Premium", True, "locker")])
        # buying again keeps the one subscription
        call("POST", "/_emulator/plans/purchase", {"user_id": account["user_id"]})
        self.assertEqual(plan(account), [("Premium", True, "locker")])
        for body, status in (({"user_id": 2 ** 62}, 404), ({"user_id": "1"}, 400),
                             ({"user_id": True}, 400), ({}, 400), ([1], 400)):
            with self.subTest(body=body):
                self.assertEqual(call("POST", "/_emulator/plans/purchase", body)[0], status)


class TestBrowserPurchaseTest(unittest.TestCase):
    def browse(self, url, email, password):
        status, opened, steps = browse(url, email, password)
        self.assertEqual(opened, "")  # nothing is handed to the program
        return status, steps

    def test_presses_the_purchase_button(self):
        account, email = seeded_account("pw")
        status, steps = self.browse(INFO["url"].rstrip("/") + "/upgrade/?" + QUERY, email, "pw")
        self.assertEqual(status, 0)
        self.assertEqual(steps.splitlines(), ["GET /upgrade/ 200", "POST /upgrade/ 200",
                                              "purchased"])
        self.assertEqual(plan(account), [("Premium", True, "locker")])

    def test_a_wrong_password_buys_nothing(self):
        account, email = seeded_account("pw")
        status, _ = self.browse(INFO["url"].rstrip("/") + "/upgrade/?" + QUERY, email, "no")
        self.assertEqual(status, 1)
        self.assertEqual(plan(account), [("Freemium", True, "locker")])


if __name__ == "__main__":
    unittest.main()
