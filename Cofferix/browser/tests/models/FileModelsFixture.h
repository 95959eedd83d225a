/*
 * Gives each test a temporary folder, a log capture and a settings store, with helpers that write
 * files and build view models sharing those settings. SetUp fills in the folder and the settings,
 * so a derived fixture that overrides it has to call it before using either.
 */
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#include "api/testing/RecordingDoubles.h"
#include "browser/files/FileUtilities.h"
#include "browser/models/FileViewModel.h"
#include "storage/settings/PersistentStorage.h"
#include "storage/settings/SettingsFile.h"

namespace cofferix {

// A folder on the root disk and a settings file of the case's own, with models over them.
class FileModelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no case runs without a
        // folder.
        ASSERT_TRUE(scratch.isValid());
        folder = std::filesystem::path(scratch.path().toStdString());
        settings = std::make_shared<PersistentStorage>(
            SettingsFile(scratch.path() + QStringLiteral("/settings"), log.logger()), log.logger());
    }
    std::filesystem::path writeFile(const std::string& name,
                                    const std::string& content = "content") const {
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned. A subfolder in the name must already exist.
        std::ofstream(folder / name, std::ios::binary) << content;
        return folder / name;
    }
    FileViewModelPtr make(const std::filesystem::path& path,
                          std::optional<QString> kind = std::nullopt,
                          std::optional<FileViewModel::State> state = std::nullopt,
                          std::optional<std::int64_t> size = std::nullopt) const {
        return FileViewModel::make(fileUrl(path), std::nullopt, std::nullopt, size, std::move(kind),
                                   std::move(state), std::nullopt, settings);
    }

    QTemporaryDir scratch;
    std::filesystem::path folder;
    // Declared before the settings, which are given its logger, so it is destroyed after the
    // fixture lets go of them.
    apitest::LogCapture log;
    std::shared_ptr<PersistentStorage> settings;
};

}  // namespace cofferix
