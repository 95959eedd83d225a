"""The plans: the web site's upgrade page, whose purchase form turns the account's services into
an active Premium subscription of the locker, so that the next GET /v1/users/services answers
the new plan.

  GET  /upgrade/                        the upgrade page; it takes the campaign's query items
                                        (utm_campaign, utm_medium, utm_source) and keeps them in
                                        the form's address
  POST /upgrade/                        the purchase form (email, password): the web password of
                                        the account buys the plan; answers the thank-you page, or
                                        403 with the form again
  POST /_emulator/plans/purchase        {"user_id": <number>}: the same purchase for tests

Choices where the client's contract leaves the site open:
- The page is opened from the program without any sign-in of its own, so the form signs the
  visitor in with the account's e-mail address and web password, as the sign-in page does.
- A purchase replaces the account's services by one active "Premium" subscription of
  "locker" that expires a year after the purchase; buying again renews it.
"""

import html
import re
import time

from . import accounts, site
from .app import router
from .server import HttpError, Response

UPGRADE_PATH = "/upgrade/"
PREMIUM_PLAN = "Premium"
_YEAR = 365 * 24 * 3600


def purchase(app, number):
    """Switches the account to an active Premium locker subscription; False without account."""
    return accounts.set_services(app, number, [{
        "subscription_type": PREMIUM_PLAN, "active": True,
        "service": {"identifier": "locker", "name": "Locker Premium"},
        "expires_at": accounts.service_date(time.time() + _YEAR)}])


def _upgrade_page(request, failed=False):
    action = UPGRADE_PATH + ("?" + request.query if request.query else "")
    notice = ('<p id="purchase-failed">The e-mail address or password is wrong.</p>\n'
              if failed else "")
    body = (f"{notice}<p>Cofferix Premium: every locker in the cloud, on all your devices.</p>\n"
            f'<form id="purchase" method="post" action="{html.escape(action)}">\n'
            '<label>E-mail <input type="email" name="email"></label>\n'
            '<label>Password <input type="password" name="password"></label>\n'
            '<button type="submit" name="purchase" value="premium">Buy Premium</button>\n'
            "</form>")
    return site.page("Upgrade to Cofferix Premium", body, 403 if failed else 200)


@router.route({"GET"}, re.escape(UPGRADE_PATH))
def upgrade_page(app, request):
    return _upgrade_page(request)


@router.route({"POST"}, re.escape(UPGRADE_PATH))
def purchase_form(app, request):
    form = site.form_fields(request)
    number = site.signed_in_account(app, form.get("email", ""), form.get("password", ""))
    if number is None:
        return _upgrade_page(request, failed=True)
    purchase(app, number)
    return site.page("Thank you", '<p id="purchase-done">Your plan is now Cofferix Premium. '
                     "Return to Cofferix to use it.</p>")


@router.route({"POST"}, r"/_emulator/plans/purchase")
def purchase_control(app, request):
    body = request.json()
    number = body.get("user_id") if isinstance(body, dict) else None
    if not isinstance(number, int) or isinstance(number, bool) or not 1 <= number < 2 ** 63:
        raise HttpError(400, "'user_id' must be a positive 64-bit number")
    if not purchase(app, number):
        raise HttpError(404, "no such account")
    return Response(204)
