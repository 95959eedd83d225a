#pragma once

#include <string>
#include <string_view>

#include "internal/cryptocore/Bytes.h"
#include "internal/cryptocore/Error.h"

namespace cryptfs::nametransform {

inline constexpr std::string_view LongNamePrefix = "cofferix.longname.";
inline constexpr std::string_view LongNameSuffix = ".name";
// Largest name-file content accepted on reading.
constexpr size_t LongNameMaxContent = 344;

enum NameKind {
    LongNameNone,      // an ordinary cipher name
    LongNameContent,   // the hashed name of an entry
    LongNameFilename,  // the name file beside it
};

NameKind NameType(std::string_view cipherName);
bool IsLongContent(std::string_view cipherName);

// The encrypted name kept in the name file of longName.
Result<std::string> ReadLongNameAt(int dirfd, std::string_view longName);
Error DeleteLongNameAt(int dirfd, std::string_view longName);

// Parent of a plain relative path; "" for a component of the root.
std::string Dir(std::string_view relPath);

}  // namespace cryptfs::nametransform
