"""The product's public web site: the browser sign-in and sign-up pages, the pages a finished
attempt lands on, and the download page.

  GET  /signin?attempt=<id>             the form of the attempt's flow: e-mail and web password
                                        of an account ("login"), or a new account
                                        ("registration")
  POST /signin                          the form (attempt, email, password); success redirects
                                        to the attempt's success page with the exchange token,
                                        a wrong password or taken address to its failure page
  GET  /vexoaccount-login-success/, /vexoaccount-signup-success/
                                        a link and a script to cofferix://login?exchange_token=
                                        <T>&action=login (or signup)&state=<S>, <S> the "state"
                                        item the client put in the page address, if any
  GET  /vexoaccount-auth-error/         the failure page: no callback
  GET  /download/linux/                 the download page
  POST /_emulator/site/accounts         {"email", "password"}: the web password of an account

Choices where the client's contract leaves the site open:
- The success pages get the exchange token as the query item "exchange_token", added to the
  page address the attempt named; the pages build the callback from it and from their path, and
  hand back the address's "state" item unchanged, so the client can tell its own attempt's
  callback from one any other page opens.
- A sign-up with an address that has an account fails like a wrong password.
- Web passwords are kept as salted scrypt hashes; an account without one cannot sign in.
"""

import hashlib
import hmac
import html
import json
import re
import secrets
import urllib.parse

from . import accounts
from .app import router
from .server import HttpError, Response
from .state import register_schema

LOGIN_SUCCESS_PATH = "/vexoaccount-login-success/"
SIGNUP_SUCCESS_PATH = "/vexoaccount-signup-success/"
FAILURE_PATH = "/vexoaccount-auth-error/"
_MAX_FORM = 16 * 1024
_TOKEN = re.compile(r"[A-Za-z0-9_-]{1,128}\Z")

_SCHEMA = """
CREATE TABLE IF NOT EXISTS site_passwords (
    number INTEGER PRIMARY KEY REFERENCES accounts(number),
    salt   BLOB NOT NULL,
    hash   BLOB NOT NULL
);
"""
register_schema(_SCHEMA)


def _hash(password, salt):
    return hashlib.scrypt(password.encode("utf-8"), salt=salt, n=2 ** 14, r=8, p=1, dklen=32)


def _page(title, body, status=200):
    text = ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
            f"<title>{html.escape(title)}</title></head>\n<body>\n<h1>{html.escape(title)}</h1>\n"
            f"{body}\n</body></html>\n")
    return Response(status, text, content_type="text/html; charset=utf-8")


def _not_found():
    return _page("Sign-in link not valid", "<p>This sign-in link has expired or was used.</p>",
                 404)


def _form(request):
    if len(request.body) > _MAX_FORM:
        raise HttpError(413, "form too large")
    try:
        text = request.body.decode("utf-8")
    except UnicodeDecodeError:
        raise HttpError(400, "form is not UTF-8")
    return {k: v[-1] for k, v in urllib.parse.parse_qs(text, keep_blank_values=True).items()}


def _with_query(address, items):
    """The address with the items added to its query."""
    split = urllib.parse.urlsplit(address)
    query = "&".join(q for q in (split.query, urllib.parse.urlencode(items)) if q)
    return urllib.parse.urlunsplit(split._replace(query=query))


def _redirect(address):
    return Response(303, b"", [("Location", address)])


@router.route({"GET"}, r"/signin")
def signin_page(app, request):
    attempt = request.params.get("attempt", "")
    pages = accounts.open_attempt(app, attempt)
    if pages is None:
        return _not_found()
    registration = pages["flow"] == "registration"
    title = "Create your Cofferix account" if registration else "Log in to Cofferix"
    form = (f'<form id="signin" method="post" action="/signin">\n'
            f'<input type="hidden" name="attempt" value="{html.escape(attempt)}">\n'
            '<label>E-mail <input type="email" name="email"></label>\n'
            '<label>Password <input type="password" name="password"></label>\n'
            f'<button type="submit">{"Create account" if registration else "Log in"}</button>\n'
            '</form>')
    return _page(title, form)


@router.route({"POST"}, r"/signin")
def signin(app, request):
    form = _form(request)
    attempt = form.get("attempt", "")
    pages = accounts.open_attempt(app, attempt)
    if pages is None:
        return _not_found()
    email, password = form.get("email", ""), form.get("password", "")
    if pages["flow"] == "registration":
        number = accounts.create_account(app, email) if email and password else None
        if number is not None:
            _set_password(app, number, password)
        success = pages["signup_success"]
    else:
        number = signed_in_account(app, email, password)
        success = pages["login_success"]
    if number is None:
        return _redirect(pages["failure"])
    exchange = accounts.complete(app, attempt, number)
    return _redirect(_with_query(success, {"exchange_token": exchange}))


def _success(request, action):
    token = request.params.get("exchange_token", "")
    if not _TOKEN.match(token):
        return _page("Sign-in link not valid", "<p>This page misses its sign-in token.</p>", 400)
    items = {"exchange_token": token, "action": action}
    state = request.params.get("state")
    if state is not None:
        if not _TOKEN.match(state):
            return _page("Sign-in link not valid", "<p>This page's state is not valid.</p>", 400)
        items["state"] = state
    callback = "cofferix://login?" + urllib.parse.urlencode(items)
    body = (f'<p><a id="open-app" href="{html.escape(callback)}">Open Cofferix</a></p>\n'
            f"<script>window.location.href = {json.dumps(callback)};</script>")
    return _page("You are signed in" if action == "login" else "Your account is ready", body)


@router.route({"GET"}, re.escape(LOGIN_SUCCESS_PATH))
def login_success(app, request):
    return _success(request, "login")


@router.route({"GET"}, re.escape(SIGNUP_SUCCESS_PATH))
def signup_success(app, request):
    return _success(request, "signup")


@router.route({"GET"}, re.escape(FAILURE_PATH))
def failure(app, request):
    return _page("Sign-in failed", "<p>The e-mail address or password is wrong.</p>")


@router.route({"GET"}, r"/download/linux/")
def download(app, request):
    return _page("Download Cofferix for Linux",
                 "<p>The newest Cofferix for Debian (amd64).</p>")


def _set_password(app, number, password):
    salt = secrets.token_bytes(16)
    app.state.query("INSERT INTO site_passwords(number, salt, hash) VALUES (?, ?, ?) "
                    "ON CONFLICT(number) DO UPDATE SET salt = excluded.salt, hash = excluded.hash",
                    (number, salt, _hash(password, salt)))


def _password_matches(app, number, password):
    rows = app.state.query("SELECT salt, hash FROM site_passwords WHERE number = ?", (number,))
    return bool(rows) and hmac.compare_digest(_hash(password, rows[0][0]), rows[0][1])


@router.route({"POST"}, r"/_emulator/site/accounts")
def set_web_password(app, request):
    """Sets the web password of the account with that e-mail address {"email", "password"}."""
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    email, password = body.get("email"), body.get("password")
    for name, value in (("email", email), ("password", password)):
        if not isinstance(value, str) or not value:
            raise HttpError(400, f"'{name}' must be a non-empty string")
    number = accounts.account_number(app, email)
    if number is None:
        raise HttpError(404, "no such account")
    _set_password(app, number, password)
    return Response(204)


def signed_in_account(app, email, password):
    """The number of the account with this e-mail address and web password, or None: how the
    site's other pages (the upgrade page's purchase form) sign a visitor in."""
    number = accounts.account_number(app, email) if email else None
    if number is None or not _password_matches(app, number, password):
        return None
    return number


def form_fields(request):
    """The fields of a posted form (at most 16 KiB of UTF-8), last value of each name."""
    return _form(request)


def page(title, body, status=200):
    """An HTML page of the site; `body` is markup the caller has escaped."""
    return _page(title, body, status)
