// The remote-configuration values as the client reads them, against fixed defaults: a body gives
// values or a refusal; values read are texts, Booleans and numbers, each of its default's kind.

#include <QByteArray>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>

#include "Invariant.h"
#include "remoteconfig/RemoteConfigValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzzsupport::require;
    static const QJsonObject defaults = {
        {QStringLiteral("DROPBOX_API_KEY"), QStringLiteral("")},
        {QStringLiteral("forceUpdate"), false},
        {QStringLiteral("limit"), 3},
    };
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const auto parsed = cofferix::parseRemoteConfigValues(body, defaults);
    if (const auto* values = std::get_if<QJsonObject>(&parsed)) {
        for (auto it = values->begin(); it != values->end(); ++it) {
            require(cofferix::remoteConfigText(it.value()).has_value(), "every value has a text");
            const QJsonValue fallback = defaults.value(it.key());
            require(fallback.isUndefined() || fallback.type() == it.value().type(),
                    "a value has its default's kind");
        }
    }
    cofferix::parseRemoteConfigDefaults(body);
    return 0;
}
