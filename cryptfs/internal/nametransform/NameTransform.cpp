/*
 * Turns plaintext names into cipher names and back, using the IV of the directory that holds them.
 * Encryption runs through NFC, padding, EME and Base64; the same name and IV give the same result,
 * so an entry can be found by encrypting its name again. A cipher name above NameMax is replaced
 * by its hash when long names are on. The hash cannot be reversed, so WriteLongNameAt stores the
 * full cipher name beside the entry.
 */
#include "internal/nametransform/NameTransform.h"

#include <openssl/sha.h>
#include <utf8proc.h>

#include <cerrno>
#include <cstdlib>

#include "internal/nametransform/DirIV.h"
#include "internal/nametransform/FileAt.h"
#include "internal/nametransform/LongNames.h"
#include "internal/nametransform/Pad16.h"
#include "internal/tlog/Log.h"

namespace cryptfs::nametransform {

std::string NormalizeNFC(std::string_view name) {
    utf8proc_uint8_t* out = nullptr;
    // Composes equivalent spellings into one: "e" plus U+0301 (3 bytes) becomes the 2-byte U+00E9.
    // The library allocates the output with malloc, hence std::free below.
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(name.data()),
                     static_cast<utf8proc_ssize_t>(name.size()), &out,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (n < 0) {
        return std::string(name);  // not UTF-8: the bytes are the name
    }
    std::string result(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
    std::free(out);
    return result;
}

NameTransform::NameTransform(const cryptocore::EME& eme, bool longNames, bool raw64)
    : m_emeCipher(eme), m_longNames(longNames), m_b64(!raw64) {}

std::string NameTransform::EncryptName(std::string_view plainName, ByteView iv) const {
    const std::string nfc = NormalizeNFC(plainName);
    const Bytes cipher = m_emeCipher.Encrypt(iv, pad16(AsBytes(nfc)));
    return m_b64.Encode(cipher);
}

Result<std::string> NameTransform::DecryptName(std::string_view cipherName, ByteView iv) const {
    auto [bin, err] = m_b64.Decode(cipherName);
    if (err.failed()) {
        return {{}, err};
    }
    if (bin.empty()) {
        tlog::warnLog.Printf("DecryptName: empty input");
        return {{}, Error::Sys(EBADMSG)};
    }
    // Checked before decryption, which works on whole blocks and at most MaxBlocks of them.
    if (bin.size() % cryptocore::EME::BlockSize != 0 ||
        bin.size() > cryptocore::EME::MaxBlocks * cryptocore::EME::BlockSize) {
        tlog::debugLog.Printf("DecryptName {}: decoded length {} is not a multiple of 16",
                              tlog::Quote(cipherName), bin.size());
        return {{}, Error::Sys(EBADMSG)};
    }
    auto [plain, perr] = unPad16(m_emeCipher.Decrypt(iv, bin));
    if (perr.failed()) {
        tlog::debugLog.Printf("DecryptName: unPad16 error detail: {}", perr);
        // The padding detail goes to the debug log only; the caller gets the same EBADMSG as for
        // the other malformed contents.
        return {{}, Error::Sys(EBADMSG)};
    }
    std::string name(plain.begin(), plain.end());
    // None of these can be a single directory entry; passed on, a slash or ".." would point to
    // another place in the tree.
    if (name.find('\0') != std::string::npos || name.find('/') != std::string::npos ||
        name == "." || name == "..") {
        return {{}, Error::Sys(EBADMSG)};
    }
    return {std::move(name), {}};
}

Result<std::string> NameTransform::EncryptAndHashName(std::string_view plainName,
                                                      ByteView iv) const {
    // The limit holds for the stored (NFC) form too: a longer one could never be listed.
    if (plainName.size() > NameMax || NormalizeNFC(plainName).size() > NameMax) {
        return {{}, Error::Sys(ENAMETOOLONG)};
    }
    std::string cipherName = EncryptName(plainName, iv);
    // With long names off, an overlong cipher name is returned as it is.
    if (m_longNames && cipherName.size() > NameMax) {
        return {HashLongName(cipherName), {}};
    }
    return {std::move(cipherName), {}};
}

std::string NameTransform::HashLongName(std::string_view cipherName) const {
    uint8_t digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const uint8_t*>(cipherName.data()), cipherName.size(), digest);
    // The 32-byte digest encodes to 44 characters, or 43 without padding, so the result has a
    // fixed length whatever the name.
    return std::string(LongNamePrefix) + m_b64.Encode(digest);
}

Error NameTransform::WriteLongNameAt(int dirfd, std::string_view longName,
                                     std::string_view plainPath) const {
    const size_t slash = plainPath.rfind('/');
    const std::string_view plainName =
        slash == std::string_view::npos ? plainPath : plainPath.substr(slash + 1);
    // Read before anything is created, so a missing or bad IV leaves no name file behind. longName
    // must be the hash of this same name under this IV; that is not checked here.
    auto [iv, err] = ReadDirIVAt(dirfd);
    if (err.failed()) {
        return err;
    }
    const std::string cipherName = EncryptName(plainName, iv);
    // EEXIST is returned without a warning, and the existing name file stays as it is.
    return writeNewFileAt(dirfd, std::string(longName) + std::string(LongNameSuffix), 0400,
                          AsBytes(cipherName), "WriteLongName", EEXIST, 0);
}

}  // namespace cryptfs::nametransform
