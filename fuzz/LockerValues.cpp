// A locker's value: the properties document read from the decrypted value, its interface
// form, and the whole opening of a locker item for the fixed identity. A value is read whole or
// refused with a core error; what opens belongs to the item it was opened from.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "FixedIdentity.h"
#include "Invariant.h"
#include "cxrecords/LockerRecords.h"
#include "vaults/ApiConversions.h"
#include "vaults/VaultsLockerData.h"
#include "vaults/VaultsLockerProperties.h"

namespace {

using fuzzsupport::accepted;
using fuzzsupport::require;
using namespace cxcore::vaults_v2;

bool sameProperties(const VaultsLockerProperties& a, const VaultsLockerProperties& b) {
    return a.name == b.name && a.lockerId == b.lockerId && a.remote == b.remote &&
           a.markedForDeletion == b.markedForDeletion && a.cryptoVersion == b.cryptoVersion &&
           (!a.remote || a.configVersion == b.configVersion) &&
           a.containerEncryptionSecretKey == b.containerEncryptionSecretKey &&
           a.containerSigningSecretKey == b.containerSigningSecretKey &&
           a.volumeKey.get() == b.volumeKey.get();
}

void properties(const nlohmann::json& document) {
    // A local locker without a name writes the empty name.
    const auto read =
        fuzzsupport::readsBack<VaultsLockerProperties>(document, [](const auto& a, const auto& b) {
            return (!a.name && !a.remote) || sameProperties(a, b);
        });
    if (!read) {
        return;
    }
    VaultsLockerProperties fromInterface;
    if (accepted([&] {
            fromInterface = VaultsLockerProperties::fromApiProperties(toApiLockerProperties(*read));
        })) {
        require(fromInterface.volumeKey.get() == read->volumeKey.get() &&
                    fromInterface.lockerId == read->lockerId,
                "the interface form keeps the keys and the id");
    }
}

void lockerItem(const nlohmann::json& document) {
    VaultsItem item;
    if (!accepted([&] { from_json(document, item); })) {
        return;
    }
    std::optional<VaultsLockerData> opened;
    if (accepted([&] {
            opened.emplace(VaultsLockerData::fromEncryptedItem(fuzzsupport::fixedIdentity(), item));
        })) {
        require(opened->properties.lockerId.bytes() == item.itemId,
                "an opened locker value is the item's own");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto document = nlohmann::json::parse(data, data + size, nullptr, false);
    if (document.is_discarded()) {
        return 0;
    }
    properties(document);
    lockerItem(document);
    return 0;
}
