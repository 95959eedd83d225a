"""What every endpoint module shares: the state, the stop signal, authentication, fault rules."""

import http.server
import re
import threading

from .server import HttpError, Response, Router, Takeover, error_response

router = Router()

_BEARER = "Bearer token:"


class App:
    def __init__(self, state, paths):
        self.state = state
        self.paths = paths  # certificate files and the state folder
        self.origin = None  # "https://127.0.0.1:<port>" once listening
        self.stopping = threading.Event()
        self.faults = Faults()

    def authenticate(self, request):
        """The user of the request's access token; 401 when it has none or an unknown one.

        The services take exactly "Authorization: Bearer token:<token>"; the common
        "Bearer <token>" form is refused so that a client sending it is caught."""
        value = request.header("Authorization")
        if value is None:
            raise HttpError(401, "missing Authorization header")
        if not value.startswith(_BEARER) or len(value) == len(_BEARER):
            raise HttpError(401, "malformed Authorization header")
        user = self.state.user_for_token(value[len(_BEARER):])
        if user is None:
            raise HttpError(401, "unknown access token")
        request.user = user
        return user

    def user_of(self, request):
        """The user a request acts for without failing: its token's, else its route's owner."""
        value = request.header("Authorization") or ""
        if value.startswith(_BEARER):
            user = self.state.user_for_token(value[len(_BEARER):])
            if user:
                return user[0]
        return request.owner


_RULE_KEYS = {"method", "path", "path_prefix", "path_regex", "user_id", "attempts", "status",
              "message", "after", "drop_headers", "lowercase_headers", "stall_seconds",
              "cut_body_at", "overrides", "error_code", "body"}


class FaultRule:
    """One injected fault, chosen by method, path, user and attempt.

    Every request that matches counts as an attempt of the rule (1, 2, ...); the rule acts on
    the attempts listed in `attempts` (all when absent). What it does:
      status, message     answer that status instead (with `after`: once the handler has run,
                          so that its effect stays and only the answer is lost)
      error_code          with status: the answer in the account form {"errors": {"code",
                          "message"}} with that backend code
      body                with status: exactly this body text instead (broken error bodies)
      stall_seconds       say nothing for that long, then close (before the answer; with
                          cut_body_at: after that many body bytes)
      cut_body_at         announce the whole body, send that many bytes, close
      drop_headers        leave these headers out of the answer (a missing ETag, ...)
      lowercase_headers   send header names in lower case, as HTTP/2 delivers them
      overrides           values the handler takes instead of its state (see each service)
    """

    def __init__(self, rule_id, spec):
        if not isinstance(spec, dict) or set(spec) - _RULE_KEYS:
            raise HttpError(400, f"a fault rule is an object with keys from {sorted(_RULE_KEYS)}")
        self.id = rule_id
        self.spec = spec
        self.hits = 0
        self.method = _optional(spec, "method", str)
        self.path = _optional(spec, "path", str)
        self.path_prefix = _optional(spec, "path_prefix", str)
        regex = _optional(spec, "path_regex", str)
        try:
            self.path_regex = re.compile(regex + r"\Z") if regex is not None else None
        except re.error:
            raise HttpError(400, "path_regex is not a regular expression")
        self.user_id = _optional(spec, "user_id", str)
        attempts = spec.get("attempts")
        if attempts is not None and (not isinstance(attempts, list) or not all(
                isinstance(a, int) and a >= 1 for a in attempts)):
            raise HttpError(400, "attempts must be a list of numbers from 1")
        self.attempts = set(attempts) if attempts is not None else None
        self.status = _optional(spec, "status", int)
        if self.status is not None and not 200 <= self.status <= 599:
            raise HttpError(400, "status must lie between 200 and 599")
        self.message = _optional(spec, "message", str) or "injected fault"
        self.error_code = _optional(spec, "error_code", int)
        self.body = _optional(spec, "body", str)
        if (self.error_code is not None or self.body is not None) and self.status is None:
            raise HttpError(400, "error_code and body need a status")
        self.after = bool(spec.get("after", False))
        self.drop_headers = {h.lower() for h in spec.get("drop_headers", [])}
        self.lowercase_headers = bool(spec.get("lowercase_headers", False))
        self.stall_seconds = _optional(spec, "stall_seconds", (int, float))
        self.cut_body_at = _optional(spec, "cut_body_at", int)
        self.overrides = spec.get("overrides", {})
        if not isinstance(self.overrides, dict):
            raise HttpError(400, "overrides must be an object")

    def matches(self, method, path, user_id):
        return ((self.method is None or self.method == method)
                and (self.path is None or self.path == path)
                and (self.path_prefix is None or path.startswith(self.path_prefix))
                and (self.path_regex is None or self.path_regex.match(path))
                and (self.user_id is None or self.user_id == user_id))

    def describe(self):
        return {"id": self.id, "hits": self.hits, **self.spec}


def _optional(spec, key, kind):
    value = spec.get(key)
    if value is not None and (not isinstance(value, kind) or isinstance(value, bool)):
        raise HttpError(400, f"'{key}' has the wrong type")
    return value


class AppliedFault:
    """A rule acting on one request: before the handler, or on the handler's answer."""

    def __init__(self, app, rule):
        self.app = app
        self.rule = rule

    def before(self, request):
        request.overrides = dict(self.rule.overrides)
        rule = self.rule
        if rule.status is not None and not rule.after:
            return self._answer()
        if rule.stall_seconds is not None and rule.cut_body_at is None and not rule.after:
            return Takeover(0, lambda write: self.app.stopping.wait(rule.stall_seconds))
        return None

    def after(self, result):
        rule = self.rule
        if isinstance(result, Takeover):
            return result
        if rule.status is not None and rule.after:
            result = self._answer()
        result.headers = [(name.lower() if rule.lowercase_headers else name, value)
                          for name, value in result.headers
                          if name.lower() not in rule.drop_headers]
        if rule.cut_body_at is None:
            return result
        return Takeover(result.status, lambda write: self._cut(result, write))

    def _answer(self):
        rule = self.rule
        if rule.body is not None:
            return Response(rule.status, rule.body, content_type="application/json")
        return error_response(rule.status, rule.message, rule.error_code)

    def _cut(self, result, write):
        reason = http.server.BaseHTTPRequestHandler.responses.get(result.status, ("Error",))[0]
        head = [f"HTTP/1.1 {result.status} {reason}"]
        head += [f"{name}: {value}" for name, value in result.headers]
        head.append(f"Content-Length: {result.body_size()}")
        write(("\r\n".join(head) + "\r\n\r\n").encode("latin-1"))
        for piece in result.body_pieces(self.rule.cut_body_at):
            write(piece)
        if self.rule.stall_seconds is not None:
            self.app.stopping.wait(self.rule.stall_seconds)


class Faults:
    """The fault rules, in the order they were added; the first that acts on a request wins."""

    def __init__(self):
        self._lock = threading.Lock()
        self._rules = []
        self._next_id = 1

    def add(self, spec):
        with self._lock:
            rule = FaultRule(self._next_id, spec)
            self._next_id += 1
            self._rules.append(rule)
            return rule.describe()

    def remove(self, rule_id=None, user_id=None):
        """Removes one rule, every rule of a user, or (with neither) every rule."""
        with self._lock:
            self._rules = [r for r in self._rules
                           if not ((rule_id is None or r.id == rule_id)
                                   and (user_id is None or r.user_id == user_id))]

    def list(self):
        with self._lock:
            return [r.describe() for r in self._rules]

    def take(self, app, request):
        with self._lock:
            if not self._rules:
                return None
        user_id = app.user_of(request)
        chosen = None
        with self._lock:
            for rule in self._rules:
                if rule.matches(request.method, request.path, user_id):
                    rule.hits += 1
                    if chosen is None and (rule.attempts is None or rule.hits in rule.attempts):
                        chosen = rule
        return AppliedFault(app, chosen) if chosen else None
