"""Endpoints for tests and scripts: health, the request log, access tokens, fault rules."""

import re

from .app import router
from .server import HttpError, Response

_TEXT = re.compile(r"[\x21-\x7e]{1,512}\Z")


@router.route({"GET"}, r"/_emulator/health")
def health(app, request):
    return Response.json({"status": "ok"})


@router.route({"GET"}, r"/_emulator/requests")
def requests(app, request):
    """The logged requests whose path starts with `path_prefix`, after id `since`."""
    since = request.int_param("since", 0, 0, 2**62)
    return Response.json({"requests": app.state.requests(request.params.get("path_prefix", ""),
                                                         since)})


@router.route({"GET"}, r"/_emulator/connections")
def connections(app, request):
    """How many requests of `user_id` after id `since` came over how many connections, without
    sending the log itself (a benchmark's sync makes tens of thousands)."""
    since = request.int_param("since", 0, 0, 2**62)
    user_id = request.params.get("user_id")
    if not user_id:
        raise HttpError(400, "query parameter 'user_id' is required")
    return Response.json(app.state.connection_counts(user_id, since))


@router.route({"POST"}, r"/_emulator/tokens")
def add_token(app, request):
    """Registers an access token for a user (created when new)."""
    body = request.json()
    if not isinstance(body, dict):
        raise HttpError(400, "expected a JSON object")
    token, user_id = body.get("token"), body.get("user_id")
    email = body.get("email", "")
    for name, value in (("token", token), ("user_id", user_id)):
        if not isinstance(value, str) or not _TEXT.match(value):
            raise HttpError(400, f"'{name}' must be 1 to 512 visible ASCII characters")
    if not isinstance(email, str):
        raise HttpError(400, "'email' must be a string")
    app.state.add_token(token, user_id, email)
    return Response.json({"user_id": user_id, "email": email}, 201)


@router.route({"POST"}, r"/_emulator/faults")
def add_fault(app, request):
    """Adds a fault rule (see app.FaultRule); answers it with its id."""
    return Response.json(app.faults.add(request.json()), 201)


@router.route({"GET"}, r"/_emulator/faults")
def list_faults(app, request):
    """The rules with the number of requests each has matched so far."""
    return Response.json({"faults": app.faults.list()})


@router.route({"DELETE"}, r"/_emulator/faults(?:/([0-9]+))?")
def remove_faults(app, request):
    """Removes one rule, or every rule of `user_id`, or every rule."""
    rule_id = request.match.group(1)
    app.faults.remove(int(rule_id) if rule_id else None, request.params.get("user_id"))
    return Response(204)
