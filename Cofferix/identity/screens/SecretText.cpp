/*
 * Turns field text into secret bytes and back for the identity screens, and loads the resources
 * and strings those screens need.
 */
#include "identity/screens/SecretText.h"

#include <algorithm>

#include "identity/unlock/screen/MasterPasswordViewController.h"
#include "uikit/strings/Localization.h"

// Q_INIT_RESOURCE has to be used outside any namespace, which is why this wrapper is a global
// function.
static void initIdentityScreenResources() {
    Q_INIT_RESOURCE(identityscreens);
}

namespace cofferix {

CXSecretBytes secretFromText(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    const CXSecretBytes secret(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(utf8.constData()), std::size_t(utf8.size())));
    // Zeroed only after the secret is built, because the span above reads this same buffer.
    std::fill(utf8.begin(), utf8.end(), '\0');
    return secret;
}

QString textFromSecret(const CXSecretBytes& secret) {
    return QString::fromUtf8(secret.text().data(), static_cast<int>(secret.size()));
}

void loadIdentityScreenResources() {
    // The static's initializer runs once even if several threads call in. The resource is
    // registered before the table is read from its ":/" path.
    static const bool loaded = [] {
        loadUnlockScreenResources();
        initIdentityScreenResources();
        if (!uikit::StringTable::main().addFromFile(
                QStringLiteral(":/cofferix/identityscreens/strings/IdentityScreens.json"))) {
            qFatal("The identity screens' string table is missing");
        }
        return true;
    }();
    (void)loaded;
}

}  // namespace cofferix
