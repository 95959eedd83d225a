#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "internal/fusefrontend/FS.h"
#include "pathfs/FileSystem.h"

namespace cryptfs::testing {

// One implementation of the path file-system interface over a fresh folder.
class FsHarness {
public:
    virtual ~FsHarness() = default;
    virtual pathfs::FileSystem& fs() = 0;
    // Whether its files can be read and written (the encrypted handle plugs in later).
    virtual bool hasFileContent() const = 0;
    // Fails the test when the backing folder holds files no plain entry accounts for.
    virtual void expectNoStrayFiles() {}
};

struct Implementation {
    std::string name;
    std::function<std::unique_ptr<FsHarness>()> make;
    friend void PrintTo(const Implementation& i, std::ostream* os) { *os << i.name; }
};

std::vector<Implementation> Implementations();

// The encrypted file handle when it is built, else a stand-in without content.
bool HaveFileHandle();
fusefrontend::FileFactory EncryptedFileFactory();

}  // namespace cryptfs::testing
