#include "browser/files/FilesCopier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "VexoLogger/Logger.h"
#include "browser/files/FileUtilities.h"
#include "common/CommonError.h"
#include "posix/UniqueFd.h"

namespace cofferix {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kCopyChunk = 1024 * 1024;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The attribute names of a path without their namespace ("user.", "trusted.", ...); empty when
// they cannot be read.
std::vector<std::string> attributeNamesWithoutNamespace(const fs::path& path) {
    const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const ssize_t read = ::llistxattr(path.c_str(), buffer.data(), buffer.size());
    if (read < 0) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(read));
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < buffer.size()) {
        const std::size_t end = buffer.find('\0', start);
        const std::string name = buffer.substr(start, end - start);
        const std::size_t dot = name.find('.');
        names.push_back(dot == std::string::npos ? name : name.substr(dot + 1));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return names;
}

}  // namespace

FilesCopier::FilesCopier(QUrl sourceURL, QUrl destinationURL,
                         std::function<void(double)> onProgress,
                         std::function<bool()> shouldCancel)
    : m_sourceURL(std::move(sourceURL)),
      m_destinationURL(std::move(destinationURL)),
      m_shouldCancel(std::move(shouldCancel)),
      m_onProgress(std::move(onProgress)) {}

void FilesCopier::copy() {
    m_previousSatge = 0;
    m_previousCopiedBytesValue = 0;
    m_failure.reset();
    m_canceled = false;
    copyItem(localPath(m_sourceURL), localPath(m_destinationURL));
    if (m_canceled || (m_shouldCancel && m_shouldCancel())) {
        throw CommonError::copyCanceled();
    }
    if (m_failure) {
        throw *m_failure;
    }
}

FilesCopier::Answer FilesCopier::report(Stage stage, const fs::path& source, double copied) {
    if (stage == Stage::progress && m_onProgress) {
        m_onProgress(m_previousSatge == static_cast<int>(Stage::progress)
                         ? copied - m_previousCopiedBytesValue
                         : copied);
    }
    m_previousSatge = static_cast<int>(stage);
    m_previousCopiedBytesValue = copied;
    const bool skip = stage == Stage::start && isIconWithResourceFork(source);
    if (stage == Stage::error) {
        return Answer::quit;
    }
    if (m_shouldCancel && m_shouldCancel()) {
        m_canceled = true;
        return Answer::quit;
    }
    return skip ? Answer::skip : Answer::proceed;
}

bool FilesCopier::isIconWithResourceFork(const fs::path& source) const {
    if (source.filename().native() != iconFileName.toStdString()) {
        return false;
    }
    const std::string wanted = iconResourseAttributeName.toStdString();
    for (const std::string& name : attributeNamesWithoutNamespace(source)) {
        if (name == wanted) {
            return true;
        }
    }
    return false;
}

bool FilesCopier::fail(const fs::path& source, const char* what, int code) {
    m_failure.emplace(what, source, std::error_code(code, std::generic_category()));
    report(Stage::error, source, m_previousCopiedBytesValue);
    return false;
}

bool FilesCopier::copyItem(const fs::path& source, const fs::path& target) {
    switch (report(Stage::start, source, 0)) {
    case Answer::quit:
        return false;
    case Answer::skip:
        return true;
    case Answer::proceed:
        break;
    }
    struct stat status {};
    if (::lstat(source.c_str(), &status) != 0) {
        return fail(source, "lstat", errno);
    }
    if (S_ISLNK(status.st_mode)) {
        std::error_code error;
        const fs::path linked = fs::read_symlink(source, error);
        if (error) {
            return fail(source, "readlink", error.value());
        }
        if (::symlink(linked.c_str(), target.c_str()) != 0) {
            return fail(target, "symlink", errno);
        }
    } else if (S_ISDIR(status.st_mode)) {
        if (::mkdir(target.c_str(), 0777) != 0) {
            return fail(target, "mkdir", errno);
        }
        std::error_code error;
        fs::directory_iterator entries(source, error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
            if (!copyItem(entries->path(), target / entries->path().filename())) {
                return false;
            }
        }
        if (error) {
            return fail(source, "opendir", error.value());
        }
    } else if (S_ISREG(status.st_mode)) {
        if (!copyFileData(source, target)) {
            return false;
        }
    } else {
        vexo::appLogger().info("Skipped an item that is no file, folder or link: " +
                                   source.string(),
                               vexo::LogCall{.function = "copy()"});
        return true;
    }
    return report(Stage::finish, source, m_previousCopiedBytesValue) != Answer::quit;
}

bool FilesCopier::copyFileData(const fs::path& source, const fs::path& target) {
    posix::UniqueFd input(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (input.get() < 0) {
        return fail(source, "open", errno);
    }
    posix::UniqueFd output(
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (output.get() < 0) {
        return fail(target, "open", errno);
    }
    std::vector<char> chunk(kCopyChunk);
    double copied = 0;
    for (;;) {
        const ssize_t read = ::read(input.get(), chunk.data(), chunk.size());
        if (read < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(source, "read", errno);
        }
        if (read == 0) {
            break;
        }
        if (!writeAll(output.get(), chunk.data(), static_cast<std::size_t>(read))) {
            return fail(target, "write", errno);
        }
        copied += static_cast<double>(read);
        if (report(Stage::progress, source, copied) == Answer::quit) {
            return false;
        }
    }
    if (!output.close()) {
        return fail(target, "close", errno);
    }
    return true;
}

}  // namespace cofferix
