"""One complete JSON object per organisation record of the user record, as the client's tests
have them; a test changes only the keys it is about."""

_ORGANIZATION_ID = 31
_STAMP = "2024-02-03T04:05:06+0000"


def organization_json():
    return {"id": _ORGANIZATION_ID, "created_at": _STAMP, "updated_at": _STAMP,
            "title": "Example Ltd", "uuid": "5d1c3a9e-7f42-4b8a-9c61-2e0f4d7b8a13",
            "purchased_seats": 10, "expiration_date": "2025-02-03T04:05:06+0000",
            "free": False, "type": "business", "quota_id": 4}


def organization_invite_json():
    return {"id": 9, "created_at": _STAMP, "updated_at": _STAMP,
            "organization_id": _ORGANIZATION_ID, "status": "pending", "type": "user",
            "email": "ada@example.com", "creator_id": 1001, "organization": organization_json()}


def organization_user_json(role):
    return {"id": 3, "created_at": _STAMP, "updated_at": _STAMP,
            "organization_id": _ORGANIZATION_ID, "user_id": 7,
            "user_uuid": "0f8fad5b-d9cb-469f-a165-70867728950e", "email": "ada@example.com",
            "role": role, "status": "active", "status_changed_at": _STAMP,
            "last_activity_at": _STAMP, "organization": organization_json()}


def organization_settings_json(key):
    return {"id": 1, "created_at": _STAMP, "updated_at": _STAMP,
            "organization_id": _ORGANIZATION_ID, "key": key}

# The keys of each record, as the account service writes them.
ORGANIZATION_KEYS = set(organization_json())
ORGANIZATION_INVITE_KEYS = set(organization_invite_json())
ORGANIZATION_USER_KEYS = set(organization_user_json("user"))
ORGANIZATION_SETTINGS_KEYS = set(organization_settings_json("sso"))
