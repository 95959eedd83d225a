#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>

namespace cofferix {

// Copies one file, or one folder with everything in it, from `sourceURL` to `destinationURL`
// (the path the copy gets), data only: no permissions, owners, times or extended attributes. A
// link is copied as a link, never followed; FIFOs, sockets and devices are skipped and logged.
// Nothing is ever written over: files are created exclusively and folders with mkdir, so an
// item that appeared at its target fails the copy with EEXIST. A folder's custom-icon file
// ("Icon\r" carrying a resource-fork attribute) is left out.
// One thread at a time; the callbacks run on the thread that calls copy().
class FilesCopier {
public:
    const QString iconFileName = QStringLiteral("Icon\r");
    const QString iconResourseAttributeName = QStringLiteral("com.apple.ResourceFork");

    // `onProgress` receives the bytes copied since its previous report (a file's first report is
    // its bytes so far), after every chunk of 1 MiB; `shouldCancel` is asked after each chunk and
    // after the copy. Either may be empty.
    FilesCopier(QUrl sourceURL, QUrl destinationURL, std::function<void(double)> onProgress,
                std::function<bool()> shouldCancel);

    // Throws CommonError::copyCanceled() when `shouldCancel` answers true (also after the last
    // byte), else std::filesystem::filesystem_error with the errno of the first failure. What was
    // copied before a stop stays.
    void copy();

private:
    enum class Answer { proceed, skip, quit };
    enum class Stage { start = 1, finish = 2, error = 3, progress = 4 };

    Answer report(Stage stage, const std::filesystem::path& source, double copied);
    // False when the copy stops.
    bool copyItem(const std::filesystem::path& source, const std::filesystem::path& target);
    bool copyFileData(const std::filesystem::path& source, const std::filesystem::path& target);
    bool fail(const std::filesystem::path& source, const char* what, int code);
    bool isIconWithResourceFork(const std::filesystem::path& source) const;

    QUrl m_sourceURL;
    QUrl m_destinationURL;
    int m_previousSatge = 0;
    double m_previousCopiedBytesValue = 0;
    std::function<bool()> m_shouldCancel;
    std::function<void(double)> m_onProgress;
    std::optional<std::filesystem::filesystem_error> m_failure;
    bool m_canceled = false;
};

}  // namespace cofferix
