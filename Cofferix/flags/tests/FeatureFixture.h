#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "api/APIService.h"
#include "api/testing/RecordingDoubles.h"
#include "flags/FeatureRepository.h"
#include "rx/Observable.h"
#include "storage/settings/PersistentStorage.h"

namespace flagstest {

// How one subscription of fetchFeatures() ended.
struct FetchOutcome {
    std::optional<cofferix::VexoCDNResponse> document;
    rx::Error error;
    // The queue the document arrived on.
    std::string queueLabel;
};

// A feature repository over the emulator's download host, with a document path of the case's
// own, the stored user in a settings file of its own and the application's version "1.4.2".
class FeatureFixture : public ::testing::Test {
public:
    FeatureFixture();

    // The case's document, as the host serves it.
    void serve(const nlohmann::json& document) const;
    // The case's path answers 404 from now on.
    void withdraw() const;
    // Subscribes once and runs the main loop until the stream ends.
    FetchOutcome fetch(cofferix::FeatureRepository& repository) const;
    FetchOutcome fetch() const { return fetch(*m_repository); }

    // Stores a signed-in user, with this test group when there is one.
    void storeUser(std::optional<std::int64_t> testGroup) const;
    std::size_t logged(const std::string& text) const { return m_log.count(text); }

    std::shared_ptr<cofferix::FeatureRepository> makeRepository(std::string applicationVersion);

    const std::string m_path;
    QTemporaryDir m_folder;
    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::PersistentStorage> m_settings;
    std::shared_ptr<cofferix::APIService> m_service;
    std::shared_ptr<cofferix::FeatureRepository> m_repository;
};

// {"version": 1, "configs": [...]} of the configs.
nlohmann::json document(const nlohmann::json& configs);
// One config entry of the flag with its settings.
nlohmann::json config(const std::string& feature, const nlohmann::json& settings);

}  // namespace flagstest
