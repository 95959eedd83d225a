#pragma once

#include <QString>

namespace cofferix {

// The services' base URLs, each an HTTPS origin without path or trailing slash, read once at
// first use and kept for the run: COFFERIX_API_URL and COFFERIX_CLOUD_STORAGE_URL when set, else
// the deployment's addresses of AppConfiguration::environment(). A value that is no such origin
// reads as empty, so every request to it fails as malformed.
// Safe from any thread.
const QString& apiBaseURL();
const QString& cloudStorageBaseURL();
// The same value as apiBaseURL().
const QString& vaultsApiURL();

// The PEM file of extra CAs to trust besides the system's, read once: COFFERIX_CA_BUNDLE when
// set, else the deployment's caBundle; empty when neither is.
const QString& caBundlePath();

// `text` when it is an HTTPS origin (scheme, host, optional port; nothing else), else empty.
QString httpsOrigin(const QString& text);

}  // namespace cofferix
