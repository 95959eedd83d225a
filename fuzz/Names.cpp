// Stored names as an attacker with write access to the cipher folder can plant them: the
// encrypted-name decoder, and the long-name side file reader. The first input byte picks which.
// A name that decrypts must encrypt back to the same stored name, or one entry could list
// under two names.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "FixedKey.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/NameTransform.h"

namespace {

using namespace cryptfs;

constexpr std::string_view kLongName =
    "cofferix.longname.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr char kNameFile[] = "cofferix.longname.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.name";

// The scratch folder of the name file; plain globals, removed at exit after all else.
char g_dir[] = "/tmp/cofferix-fuzz-names-XXXXXX";
int g_dirfd = -1;

int scratchDir() {
    if (g_dirfd < 0) {
        if (::mkdtemp(g_dir) == nullptr) {
            std::abort();
        }
        g_dirfd = ::open(g_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::atexit([] {
            ::unlinkat(g_dirfd, kNameFile, 0);
            ::rmdir(g_dir);
        });
    }
    return g_dirfd;
}

const nametransform::NameTransform& names() {
    static const nametransform::NameTransform nt(*cofferix_fuzz::fixedKeyCore().EMECipher(), true,
                                                 true);
    return nt;
}

const Bytes kIv(16, 0x17);

void decodeName(std::string_view cipherName) {
    auto [plain, err] = names().DecryptName(cipherName, kIv);
    if (err.failed()) {
        return;
    }
    if (plain.empty() || plain.size() > 255 * 4) {
        std::abort();
    }
    if (nametransform::NormalizeNFC(plain) == plain &&
        names().EncryptName(plain, kIv) != cipherName) {
        std::abort();
    }
}

void readSideFile(std::string_view content) {
    const int dirfd = scratchDir();
    const int fd = ::openat(dirfd, kNameFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 ||
        ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        std::abort();
    }
    ::close(fd);
    auto [name, err] = nametransform::ReadLongNameAt(dirfd, kLongName);
    if (err.failed()) {
        return;
    }
    if (name.empty() || name.size() > nametransform::LongNameMaxContent) {
        std::abort();
    }
    (void)names().HashLongName(name);
    decodeName(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        decodeName(rest);
    } else {
        readSideFile(rest);
    }
    return 0;
}
