#pragma once

#include <QString>

namespace cofferix {

// The services' base URLs, each an HTTPS origin without path or trailing slash, read once at
// first use from COFFERIX_API_URL and COFFERIX_CLOUD_STORAGE_URL and kept for the run. A value
// that is no such origin reads as empty, so every request to it fails as malformed.
// Safe from any thread.
const QString& apiBaseURL();
const QString& cloudStorageBaseURL();
// The same value as apiBaseURL().
const QString& vaultsApiURL();

// The PEM file of extra CAs to trust besides the system's (COFFERIX_CA_BUNDLE), read once;
// empty when unset.
const QString& caBundlePath();

// `text` when it is an HTTPS origin (scheme, host, optional port; nothing else), else empty.
QString httpsOrigin(const QString& text);

}  // namespace cofferix
