#pragma once

#include <QTemporaryDir>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ComponentHarness.h"
#include "api/records/IdentitiesTrustKeys.h"
#include "sharing/services/ShareRequestPayloadService.h"
#include "storage/settings/PersistentStorage.h"

namespace cofferix {
class FolderItemsService;
}

namespace componenttest {

// The emulator's `me` signed in with its own settings file and an item of its own (with real
// keys, as the cache lists it), and the payload services over them.
class ShareHarness : public ComponentHarness {
public:
    void SetUp() override;

    std::shared_ptr<cofferix::ShareRequestPayloadService> payloads(
        std::shared_ptr<const cofferix::CryptoToolbox> pendingToolbox = nullptr) const;
    cofferix::ShareRequestInput input(std::vector<std::string> emails) const;
    api::IdentitiesTrustKeysResponse trustKeyOf(const Person& person) const;

    // Whether the signature (Base64) of the Base64 text verifies with the key.
    bool verifies(const std::string& signedText, const std::string& signature,
                  std::span<const std::uint8_t> publicKey) const;
    // Whether an invitation is signed by `me` over its address and the item id.
    bool pendingVerifies(const api::ShareWithPendingUserModel& pending) const;

    QTemporaryDir m_folder;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<cofferix::FolderItemsService> m_folderItems;
    TestItem m_item;
    api::LockerItem m_cached;
};

}  // namespace componenttest
