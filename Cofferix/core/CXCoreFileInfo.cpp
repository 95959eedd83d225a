#include "core/CXCoreFileInfo.h"

#include <array>
#include <utility>

#include "common/CommonError.h"
#include "cxinterface/CXSyncRecords.h"

namespace cofferix {

namespace {

using FileType = CXCoreFileInfo::FileType;

constexpr std::array<std::pair<FileType, const char*>, 5> kTexts{{
    {FileType::file, "file"},
    {FileType::directory, "directory"},
    {FileType::symlink, "symlink"},
    {FileType::unsupported, "unsupported"},
    {FileType::unknown, "unknown"},
}};

}  // namespace

CXCoreFileInfo CXCoreFileInfo::make(const CXLockerFileInfo& record,
                                    std::optional<QByteArray> iconData) {
    if (!record.vexoId) {
        throw CommonError::fileWithoutNodeIdFromCXCore();
    }
    return CXCoreFileInfo{QString::fromStdString(record.vexoId->nodeId),
                          QString::fromStdString(record.path),
                          fileTypeFromCore(static_cast<std::int64_t>(record.type)),
                          record.size,
                          std::move(iconData),
                          record.offloaded};
}

FileType CXCoreFileInfo::fileTypeFromCore(std::int64_t type) {
    switch (type) {
        case 0:
            return FileType::directory;
        case 1:
            return FileType::file;
        case 2:
            return FileType::symlink;
        case 3:
            return FileType::unsupported;
        default:
            return FileType::unknown;
    }
}

QString toText(FileType type) {
    for (const auto& [value, text] : kTexts) {
        if (value == type) {
            return QLatin1String(text);
        }
    }
    return QStringLiteral("unknown");
}

std::optional<FileType> fileTypeFromText(const QString& text) {
    for (const auto& [value, name] : kTexts) {
        if (text == QLatin1String(name)) {
            return value;
        }
    }
    return std::nullopt;
}

}  // namespace cofferix
