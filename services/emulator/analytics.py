"""The analytics service: one usage event per request.

Service:
  POST /appevent   one JSON object, labelled "application/json"; no authorization.
       Required: t == "event", cid, ec, ea, el texts, ev an integer.
       Optional: cm1 an integer; cd1, cd2, cd3, av, dt, dp, ua, geoid, sr, vp, dh, z texts.
       Any other key, a wrong type or a missing required key: 400 with a JSON error body;
       a good hit: 200 {}.
The hits are read back from the request log (GET /_emulator/requests?path_prefix=/appevent).
"""

from .app import router
from .server import HttpError, Response

_REQUIRED_TEXTS = ("cid", "ec", "ea", "el")
_OPTIONAL_TEXTS = ("cd1", "cd2", "cd3", "av", "dt", "dp", "ua", "geoid", "sr", "vp", "dh", "z")
_INTEGERS = ("ev", "cm1")
_KNOWN = {"t", *_REQUIRED_TEXTS, *_OPTIONAL_TEXTS, *_INTEGERS}


def media_type(request):
    """The content type without its parameters, lower case; "" when there is none."""
    return (request.header("Content-Type") or "").split(";", 1)[0].strip().lower()


def is_integer(value):
    # JSON true and false are no counts, though Python counts them as integers.
    return isinstance(value, int) and not isinstance(value, bool)


def check_hit(hit):
    """Why the hit is refused, or None for a good one."""
    if not isinstance(hit, dict):
        return "the body must be one JSON object"
    unknown = sorted(set(hit) - _KNOWN)
    if unknown:
        return f"unknown parameters {unknown}"
    if hit.get("t") != "event":
        return "'t' must be \"event\""
    for name in _REQUIRED_TEXTS:
        if not isinstance(hit.get(name), str):
            return f"'{name}' must be a text"
    if not is_integer(hit.get("ev")):
        return "'ev' must be an integer"
    if "cm1" in hit and not is_integer(hit["cm1"]):
        return "'cm1' must be an integer"
    for name in _OPTIONAL_TEXTS:
        if name in hit and not isinstance(hit[name], str):
            return f"'{name}' must be a text"
    return None


@router.route({"POST"}, r"/appevent")
def app_event(app, request):
    if media_type(request) != "application/json":
        raise HttpError(400, "the body must be labelled application/json")
    problem = check_hit(request.json())
    if problem:
        raise HttpError(400, problem)
    return Response.json({})
