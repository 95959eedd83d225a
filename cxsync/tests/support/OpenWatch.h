#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cxsync::test {

// Names of the files (not folders) opened in the watched folders since the watch began, through
// inotify: shows that a step reads no file it need not.
class OpenWatch {
public:
    explicit OpenWatch(const std::vector<std::filesystem::path>& folders);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    std::vector<std::string> openedFiles() const;

private:
    int m_fd;
};

}  // namespace cxsync::test
