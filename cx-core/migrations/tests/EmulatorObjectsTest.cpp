/*
 * Seeds content through the emulator's control endpoint, downloads the resulting object by id,
 * decrypts it inside a sandbox and compares the plain text with what was sent. The public half of
 * the legacy key pair goes to the emulator and the private half opens the download, so both must
 * come from the same pair.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "cxcrypto/Helper.h"
#include "cxcs/v1/Download.h"
#include "cxfs/FileSandbox.h"
#include "cxutil/Progress.h"
#include "legacy/LockerV1File.h"
#include "support/CloudFixture.h"
#include "support/LockerV1Writer.h"
#include "support/TempDir.h"

namespace {

// First-generation files as the emulator makes them, independently of the tests' own writer,
// downloaded through the cloud-storage client and opened by the reader.
class EmulatorObjectsTest : public cxtest::CloudFixture {
protected:
    // The content travels as Base64 because random bytes need not be valid JSON text.
    cxuuid::CloudFileID seedLegacyObject(const std::string& content, const std::string& path) {
        const auto& publicKey = cxtest::legacyKeys().publicKey;
        const nlohmann::json reply = emu().control(
            "/_emulator/cloudstorage/legacy/v1-objects",
            {{"locker_id", lockerText()},
             {"public_key_pem",
              std::string(reinterpret_cast<const char*>(publicKey.data()), publicKey.size())},
             {"content_base64", cxcrypto::helper::toBase64(std::string_view(content))},
             {"nextcloud_path", path}});
        return cxuuid::CloudFileID::fromString(reply.at("uploaded_object_id").get<std::string>());
    }

    cxtest::TempDir m_dir;
    // Declared after m_dir, whose path it needs during construction.
    cxfs::FileSandbox m_sandbox{std::nullopt, cxfs::AbsolutePath(m_dir.path().string())};
};

TEST_F(EmulatorObjectsTest, SeededFirstGenerationFilesDecrypt) {
    for (const std::string& content :
         {std::string(), std::string("hello"), cxfs::FileSandbox::generateRandomData(9000)}) {
        const auto id = seedLegacyObject(content, "Documents/a.txt");
        const auto downloaded = m_sandbox.path() / cxfs::Filename(id.toString());
        const auto plain = m_sandbox.path() / cxfs::Filename(id.toString() + "_dec");
        // The bound leaves 1024 bytes beyond the content for magic, metadata block and tag, so
        // even empty content can be downloaded.
        cxcs::v1::downloadToPath(id, downloaded, cxutil::Progress::create(), m_api,
                                 content.size() + 1024);

        cxcore::decryptLockerV1File(downloaded, plain, cxtest::legacyKeys().privateKey, m_sandbox);

        EXPECT_EQ(cxtest::readFile(plain.native()), content);
    }
}

}  // namespace
