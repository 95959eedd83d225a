"""Local stand-in for the Cofferix account and cloud-storage services.

HTTPS on 127.0.0.1 only, with a CA and server certificate made on first start in the state
folder; state in <state>/emulator.sqlite. Endpoints so far:

  GET  /_emulator/health                    {"status":"ok"}
  GET  /_emulator/requests?path_prefix=&since=
                                            the request log (tokens masked)
  POST /_emulator/tokens                    {"token","user_id"[,"email"]}: registers a token
  POST|GET|DELETE /_emulator/faults[/<id>]  fault rules per path, user and attempt (app.py)
  POST /v1/users/tokens/renew, GET /v2/users/current, GET /v1/users/services,
  POST /v1/users/oauth/login|logout, GET /v1/users/oauth/token
                                            the account service (accounts.py)
  POST /_emulator/accounts[/sessions|/tokens/revoke|/renew-tokens/expire|/oauth/complete],
  GET  /_emulator/accounts/<number>         seeds accounts and sessions (accounts.py)
  /v1/..., /storage/..., /_emulator/cloudstorage/...
                                            the cloud-storage service (cloudstorage.py)
  /_emulator/cloudstorage/legacy/...        objects of earlier locker generations (legacy.py)
  /v2/users/identities[/trust/keys], /v1/users/keychains[/<guid>]
                                            identities and legacy keychains (identities.py)
  /v2/users/identities/items[/share[/all]|/shares[/accept|/reject]]
                                            items (vaults.py) and their shares (shares.py)
  /v1/storage/kv[/<key>], /v1/users/containers[/count], /v1/containers, /v1/ecp/...,
  /v1/users/validate-emails, /v1/notifications/tokens, GET /apps/...json
                                            kvstorage, containers, organizations,
                                            notifications, cdn (each with /_emulator/<name>)
  GET|POST /signin, GET /vexoaccount-*/, /download/linux/, POST /_emulator/site/accounts
                                            the product's web site: sign-in pages (site.py)
  GET|POST /upgrade/, POST /_emulator/plans/purchase
                                            the upgrade page and its purchase (plans.py)
  *    /test/echo[/...]                     the request as received (method, headers, body)
  *    /test/status/<code>[/...][?body=][?location=]
                                            answers that status (a 3xx with a Location)
  *    /test/stall?seconds=&phase=          silent before the status line or mid-body
  *    /test/drop?phase=                    closes without answer, or mid-body
  GET  /test/bytes?size=                    size bytes, byte i = i mod 251
  PUT  /test/chunks/<key>[?status=][?etag_header=]
                                            stores a chunk, answers its ETag
  GET  /test/chunks/<key>                   size and SHA-256 of a stored chunk
  GET  /test/whoami                         the user of "Authorization: Bearer token:<t>"
"""
