#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "common/CommonError.h"
#include "items/ItemDecryptionHandler.h"
#include "itemstest/ItemsHarness.h"
#include "storage/user/FolderItemsStorageRepository.h"
#include "userstore/testing/ScriptedFolderItemsService.h"

namespace itemstest {

// The items harness with an item decryption handler over the stored user and an empty folder
// items cache.
class AccountItemsFixture : public ItemsHarness {
protected:
    void SetUp() override {
        ItemsHarness::SetUp();
        m_cache = cofferix::FolderItemsStorageRepository::create(
            std::make_shared<userstoretest::ScriptedFolderItemsService>(), m_log.logger());
        m_handler = std::make_shared<cofferix::ItemDecryptionHandler>(*m_settings, *m_cache,
                                                                      m_log.logger());
    }

    // The case of the CommonError that the call throws.
    static cofferix::CommonError::Case failure(const std::function<void()>& call) {
        try {
            call();
        } catch (const cofferix::CommonError& error) {
            return error.kind();
        }
        ADD_FAILURE() << "no error";
        return cofferix::CommonError::Case::unknown;
    }

    std::shared_ptr<cofferix::FolderItemsStorageRepository> m_cache;
    std::shared_ptr<cofferix::ItemDecryptionHandler> m_handler;
};

}  // namespace itemstest
