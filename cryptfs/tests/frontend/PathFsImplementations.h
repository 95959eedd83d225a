#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
};

std::vector<Implementation> Implementations();

}  // namespace cryptfs::testing
