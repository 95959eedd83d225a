#pragma once

#include <string>
#include <string_view>

#include "internal/cryptocore/EME.h"
#include "internal/cryptocore/Error.h"
#include "internal/nametransform/Base64.h"

namespace cryptfs::nametransform {

// Names are byte strings; an IV is 16 bytes. Errors carry errno values where the failure has
// one (ENAMETOOLONG, EBADMSG, the system's own), otherwise a text only.

constexpr size_t DirIVLen = 16;
constexpr size_t NameMax = 255;  // largest plain name (in NFC) and largest stored name

// The tweak for names of extended attributes, in place of a directory IV. Part of the locker
// format: never change it.
inline constexpr std::string_view xattrNameIV = "Cofferix.xattrIV";
static_assert(xattrNameIV.size() == DirIVLen);

// How the front end holds the name transform.
class NameTransformer {
public:
    virtual ~NameTransformer() = default;
    virtual Result<Bytes> B64DecodeString(std::string_view text) const = 0;
    virtual std::string B64EncodeToString(ByteView data) const = 0;
    virtual Result<std::string> DecryptName(std::string_view cipherName, ByteView iv) const = 0;
    virtual Result<std::string> EncryptAndHashName(std::string_view plainName,
                                                   ByteView iv) const = 0;
    virtual std::string EncryptName(std::string_view plainName, ByteView iv) const = 0;
    virtual std::string HashLongName(std::string_view cipherName) const = 0;
    virtual Error WriteLongNameAt(int dirfd, std::string_view longName,
                                  std::string_view plainPath) const = 0;
};

// The name encryption of one mounted locker: NFC, pad16, EME under the directory IV, Base64.
// Read-only after construction; safe for any number of threads.
class NameTransform final : public NameTransformer {
public:
    // The EME cipher belongs to the crypto core and must outlive this object.
    NameTransform(const cryptocore::EME& eme, bool longNames, bool raw64);

    Result<Bytes> B64DecodeString(std::string_view text) const override {
        return m_b64.Decode(text);
    }
    std::string B64EncodeToString(ByteView data) const override { return m_b64.Encode(data); }

    // The stored plain name, as it was encrypted (NFC). EBADMSG for anything that does not
    // decrypt to a valid name; a Base64 error as it is.
    Result<std::string> DecryptName(std::string_view cipherName, ByteView iv) const override;
    // The cipher name, or its long name; ENAMETOOLONG for a name over 255 bytes, before or
    // after NFC.
    Result<std::string> EncryptAndHashName(std::string_view plainName, ByteView iv) const override;
    std::string EncryptName(std::string_view plainName, ByteView iv) const override;
    std::string HashLongName(std::string_view cipherName) const override;
    // Writes the name file of longName, for the entry about to be created for plainPath.
    // EEXIST when it exists already (not logged).
    Error WriteLongNameAt(int dirfd, std::string_view longName,
                          std::string_view plainPath) const override;

    bool LongNames() const { return m_longNames; }

private:
    const cryptocore::EME& m_emeCipher;
    bool m_longNames;
    Base64 m_b64;
};

// Unicode normalisation form C. A name that is not valid UTF-8 is kept as it is.
std::string NormalizeNFC(std::string_view name);

}  // namespace cryptfs::nametransform
