#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

struct CXLockerFileInfo;

namespace cofferix {

// One entry of a locker folder as the core listed it.
struct CXCoreFileInfo {
    enum class FileType { file, directory, symlink, unsupported, unknown };

    QString fileId;  // the node id of the entry's cloud identity
    QString path;
    FileType fileType = FileType::unknown;
    std::int64_t size = 0;
    std::optional<QByteArray> iconData;
    bool isOffloaded = false;

    // Throws CommonError.fileWithoutNodeIdFromCXCore when the record has no cloud identity.
    static CXCoreFileInfo make(const CXLockerFileInfo& record, std::optional<QByteArray> iconData);
    // The core's kinds: 0 directory, 1 file, 2 symlink, 3 unsupported, anything else unknown.
    static FileType fileTypeFromCore(std::int64_t type);

    bool operator==(const CXCoreFileInfo&) const = default;
};

QString toText(CXCoreFileInfo::FileType type);
// None for any text but the five.
std::optional<CXCoreFileInfo::FileType> fileTypeFromText(const QString& text);

}  // namespace cofferix
