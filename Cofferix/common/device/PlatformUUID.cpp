/*
 * Obtains a per-application machine identifier through a replaceable source function and formats
 * it as text; the application id is an input to the derivation, so changing it changes the
 * identifier on every machine.
 */
#include "common/device/PlatformUUID.h"

#include <systemd/sd-id128.h>

#include <algorithm>

namespace cofferix {
namespace {

// Cofferix's own application id: fixed, so the derived identifier stays the same across runs.
constexpr Id128 cofferixApplicationId = {0x4c, 0x25, 0x7a, 0xd1, 0xa7, 0x21, 0x48, 0x30,
                                         0x92, 0xe9, 0xa5, 0x83, 0x97, 0x79, 0x93, 0x90};

QString formatted(const Id128& id) {
    // 16 bytes give 32 digits, cut at 8, 12, 16 and 20.
    const QString hex = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(id.data()), int(id.size())).toHex().toUpper());
    return hex.mid(0, 8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' +
           hex.mid(20, 12);
}

}  // namespace

int machineAppSpecificId(const Id128& applicationId, Id128& id) {
    sd_id128_t app;
    std::copy(applicationId.begin(), applicationId.end(), app.bytes);
    sd_id128_t derived;
    const int result = sd_id128_get_machine_app_specific(app, &derived);
    // On failure `id` is left untouched and the negative errno goes to the caller.
    if (result < 0) {
        return result;
    }
    std::copy(std::begin(derived.bytes), std::end(derived.bytes), id.begin());
    return 0;
}

std::optional<QString> readPlatformUUID() {
    return readPlatformUUID(machineAppSpecificId);
}

std::optional<QString> readPlatformUUID(const AppSpecificIdSource& source) {
    Id128 id{};
    // Only a negative result counts as failure; the errno is dropped here.
    if (source(cofferixApplicationId, id) < 0) {
        return std::nullopt;
    }
    return formatted(id);
}

}  // namespace cofferix
