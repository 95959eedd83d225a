/*
 * Builds the harnesses the contract tests run on: one over a locker with its cipher folder, one
 * over a plain loopback file system on a test folder. Implementations() hands out factories, so a
 * harness and its backing folder come into being only when a test calls make.
 * FRONTEND_HAVE_FILE_HANDLE picks both the encrypted file factory and the answer of
 * HaveFileHandle(), so the two stay in step.
 */
#include "PathFsImplementations.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "FrontendFixture.h"
#ifdef FRONTEND_HAVE_FILE_HANDLE
#include "internal/fusefrontend/File.h"
#endif
#include "testsupport/LoopbackFileSystem.h"

namespace cryptfs::testing {
namespace {

class EncryptedHarness : public FsHarness {
public:
    pathfs::FileSystem& fs() override { return m_locker.fs(); }
    bool hasFileContent() const override { return HaveFileHandle(); }
    void expectNoStrayFiles() override {
        // With every plain entry removed, only the root's IV file may remain.
        std::vector<std::string> left;
        for (const auto& e :
             std::filesystem::recursive_directory_iterator(m_locker.cipherdir())) {
            left.push_back(e.path().lexically_relative(m_locker.cipherdir()).string());
        }
        EXPECT_EQ(left, std::vector<std::string>{"_locker.diriv"});
    }

private:
    Locker m_locker{EncryptedFileFactory()};
};

class LoopbackHarness : public FsHarness {
public:
    pathfs::FileSystem& fs() override { return m_fs; }
    bool hasFileContent() const override { return true; }

private:
    // m_dir must stay above m_fs: members are built in declaration order and m_fs takes the
    // folder's path.
    TestDir m_dir;
    fusetest::LoopbackFileSystem m_fs{m_dir.path()};
};

}  // namespace

#ifdef FRONTEND_HAVE_FILE_HANDLE
bool HaveFileHandle() { return true; }
fusefrontend::FileFactory EncryptedFileFactory() { return fusefrontend::File::NewFile; }
#else
bool HaveFileHandle() { return false; }
fusefrontend::FileFactory EncryptedFileFactory() { return CipherFdFileFactory(); }
#endif

std::vector<Implementation> Implementations() {
    return {
        {"Encrypted", [] { return std::make_unique<EncryptedHarness>(); }},
        {"Loopback", [] { return std::make_unique<LoopbackHarness>(); }},
    };
}

}  // namespace cryptfs::testing
