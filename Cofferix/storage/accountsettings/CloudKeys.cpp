/*
 * Reads and writes the key pair as a JSON record; both members are required, and the private one
 * is put into CXSecretBytes before the public one is read.
 */
#include "storage/accountsettings/CloudKeys.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "identity/crypto/SecretBytesTools.h"

namespace cofferix {

CloudKeys CloudKeys::read(const api::JsonObjectReader& r) {
    std::string privateKey = r.required<std::string>("private_key");
    CXSecretBytes secret = takeSecretText(privateKey);
    return {std::move(secret), r.required<std::string>("public_key")};
}

void CloudKeys::write(api::JsonObjectWriter& w) const {
    // Makes a plain string copy for the writer.
    w.required("private_key", std::string(privateKey.text()));
    w.required("public_key", publicKey);
}

}  // namespace cofferix
