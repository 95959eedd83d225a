#pragma once

#include <QUrl>
#include <functional>
#include <vector>

namespace vexo {
class Logger;
}

namespace cofferix {

// How an export of plain copies ended.
enum class FilesExportOutcome {
    written,    // every copy is in the folder the user chose
    cancelled,  // no folder was chosen, or there was no window to ask over
    failed,     // at least one copy was not written
};

// The file browser's export of decrypted copies of locker files to a folder the user picks.
// Main thread.
class FilesDecryptionActionHandling {
public:
    virtual ~FilesDecryptionActionHandling() = default;
    // `fileMenuSource` labels the export's event; `completion` runs once, on the main thread.
    virtual void decryptFiles(std::vector<QUrl> urls, bool fileMenuSource,
                              std::function<void(FilesExportOutcome)> completion) = 0;
};

// While the export is not there: nothing is written, and the completion says so at once.
class NoFilesDecryption final : public FilesDecryptionActionHandling {
public:
    explicit NoFilesDecryption(vexo::Logger& logger) : m_logger(logger) {}
    void decryptFiles(std::vector<QUrl> urls, bool fileMenuSource,
                      std::function<void(FilesExportOutcome)> completion) override;

private:
    vexo::Logger& m_logger;
};

}  // namespace cofferix
