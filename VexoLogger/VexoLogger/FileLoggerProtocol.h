#pragma once

#include <filesystem>
#include <optional>

namespace vexo {

struct LogFileInfo {
    std::filesystem::path filePath;
};

// What a proxy shows of the writer behind it.
class FileLoggerProtocol {
public:
    virtual ~FileLoggerProtocol() = default;
    // The file being written; asking opens or creates it. Absent when it cannot be.
    virtual std::optional<LogFileInfo> currentLogFileInfo() = 0;
    virtual std::optional<std::filesystem::path> logsDirectory() const = 0;
};

}  // namespace vexo
