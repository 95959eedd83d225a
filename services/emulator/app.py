"""What every endpoint module shares: the state, the stop signal and authentication."""

import threading

from .server import HttpError, Router

router = Router()

_BEARER = "Bearer token:"


class App:
    def __init__(self, state, paths):
        self.state = state
        self.paths = paths  # certificate files and the state folder
        self.stopping = threading.Event()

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
