#include "browser/files/FileOperations.h"

#include <QStandardPaths>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "browser/files/FileUtilities.h"
#include "browser/files/FilesCopier.h"
#include "browser/files/UndoManager.h"
#include "common/CommonError.h"
#include "common/files/MoveItem.h"
#include "common/text/TextFunctions.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"

namespace cofferix {

namespace fs = std::filesystem;

namespace {

bool existsWithoutFollowing(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

void runInBackground(std::function<FileOperationResult()> work,
                     FileOperationCompletion completion) {
    dispatch::globalQueue(dispatch::QoS::UserInitiated)
        .async([work = std::move(work), completion = std::move(completion)]() mutable {
            FileOperationResult result = work();
            dispatch::main().async(
                [result = std::move(result), completion = std::move(completion)] {
                    if (completion) {
                        completion(result);
                    }
                });
        });
}

QString withoutInvalidCharacters(QString name) {
    for (const QString& character : invalidFileNameCharacters()) {
        name.replace(character, QStringLiteral("_"));
    }
    return name;
}

}  // namespace

QString errorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common.errorDescription();
    } catch (const std::exception& other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return CommonError::unknown().errorDescription();
    }
}

std::optional<QUrl> getDocumentsDirectoryURL() {
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    if (folders.isEmpty() || folders.front().isEmpty()) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(folders.front());
}

QUrl uniqueCopyURL(const QUrl& url) {
    const fs::path path = localPath(url);
    const fs::path folder = path.parent_path();
    std::string name = path.filename().native();
    std::string extension;
    struct stat status {};
    const bool isFolder = ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    if (const std::size_t dot = name.rfind('.'); !isFolder && dot != std::string::npos && dot > 0) {
        extension = name.substr(dot + 1);
        name.resize(dot);
    }
    for (int n = 1;; ++n) {
        std::string candidate = name + " " + std::to_string(n);
        if (!extension.empty()) {
            candidate += "." + extension;
        }
        if (!existsWithoutFollowing(folder / candidate)) {
            return fileUrl(folder / candidate);
        }
    }
}

void moveItemsInBackground(const QUrl& source, const QUrl& destination,
                           FileOperationCompletion completion) {
    runInBackground(
        [source, destination] {
            try {
                try {
                    moveItemNoReplace(source, destination);
                } catch (const fs::filesystem_error& error) {
                    if (error.code().value() != EXDEV) {
                        throw;
                    }
                    FilesCopier(source, destination, {}, {}).copy();
                    fs::remove_all(localPath(source));
                }
                return FileOperationResult::success({source});
            } catch (...) {
                return FileOperationResult::failure(std::current_exception(), {source});
            }
        },
        std::move(completion));
}

void createDirectoryInBackground(const QString& path, FileOperationCompletion completion) {
    const QUrl url = QUrl::fromLocalFile(path);
    runInBackground(
        [url] {
            try {
                const fs::path folder = localPath(url);
                if (folder.has_parent_path()) {
                    fs::create_directories(folder.parent_path());
                }
                if (::mkdir(folder.c_str(), 0777) != 0) {
                    if (errno == EEXIST) {
                        throw CommonError::fileAlreadyExists();
                    }
                    throw fs::filesystem_error("mkdir", folder,
                                               std::error_code(errno, std::generic_category()));
                }
                return FileOperationResult::success({url});
            } catch (...) {
                return FileOperationResult::failure(std::current_exception(), {url});
            }
        },
        std::move(completion));
}

void copyItemsInBackground(const QList<QUrl>& sources, const QUrl& destinationFolder,
                           std::function<void(double)> onProgress,
                           std::function<bool()> shouldCancel, bool useFreeNames,
                           FileOperationCompletion completion) {
    runInBackground(
        [sources, destinationFolder, onProgress = std::move(onProgress),
         shouldCancel = std::move(shouldCancel), useFreeNames] {
            std::exception_ptr error;
            QList<QUrl> copied;
            QList<QUrl> failed;
            double total = 0;
            const fs::path folder = localPath(destinationFolder);
            for (const QUrl& source : sources) {
                const fs::path sourcePath = localPath(source);
                // Only a name that is text can hold the nine characters; other bytes stay.
                std::string name = sourcePath.filename().native();
                const QString text = QString::fromStdString(name);
                if (text.toStdString() == name) {
                    name = withoutInvalidCharacters(text).toStdString();
                }
                QUrl target = fileUrl(folder / name);
                if (useFreeNames) {
                    target = uniqueCopyURL(target);
                }
                try {
                    FilesCopier(
                        source, target,
                        [&](double bytes) {
                            total += bytes;
                            if (onProgress) {
                                onProgress(total);
                            }
                        },
                        shouldCancel)
                        .copy();
                    copied << source;
                } catch (const fs::filesystem_error& failure) {
                    error = failure.code().value() == EEXIST
                                ? std::make_exception_ptr(CommonError::fileAlreadyExists())
                                : std::current_exception();
                    failed << source;
                } catch (...) {
                    error = std::current_exception();
                    failed << source;
                }
            }
            return error ? FileOperationResult::failure(error, failed)
                         : FileOperationResult::success(copied);
        },
        std::move(completion));
}

void removeItemsInBackground(const QList<QUrl>& urls, UndoManager* undoManager,
                             FileOperationCompletion completion) {
    if (undoManager) {
        undoManager->clear();
    }
    runInBackground(
        [urls] {
            std::exception_ptr error;
            QList<QUrl> removed;
            QList<QUrl> failed;
            for (const QUrl& url : urls) {
                try {
                    fs::remove_all(localPath(url));
                    removed << url;
                } catch (...) {
                    error = std::current_exception();
                    failed << url;
                }
            }
            return error ? FileOperationResult::failure(error, failed)
                         : FileOperationResult::success(removed);
        },
        std::move(completion));
}

}  // namespace cofferix
