#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "api/CrashReporting.h"
#include "cxinterface/CXSecretBytes.h"

namespace vexo {
class Logger;
}

namespace cofferix {

class NetworkSession;

// Our crash-report client: non-fatal reports of errors, and at start the part of the core's crash
// file written since the last upload, each with the last breadcrumbs. The project's API key goes
// only into the "Crash-Api-Key" header, never into a log line.
class CrashReporter final : public CrashReporting {
public:
    static constexpr std::size_t kMaxBreadcrumbs = 100;
    static constexpr qint64 kMaxFatalBytes = 1024 * 1024;

    struct Options {
        // Reports go to "<baseURL>/v1/reports"; HTTPS only.
        QString baseURL;
        QString caBundle;
        // Keeps how much of the crash file was already reported.
        QString cacheFolder;
        // The core's "crash_stacktrace.log".
        QString crashFile;
        QString appVersion;
        QString os;
    };

    CrashReporter(Options options, vexo::Logger& logger);
    ~CrashReporter() override;

    // The process's reporter, over the deployment's services and the core's crash file.
    static const std::shared_ptr<CrashReporter>& shared();

    // Starts reporting with the project's key and posts the crash file's new part, if any. A
    // later call keeps the first key and posts only what is new. GUI thread.
    void start(const CXSecretBytes& apiKey);
    bool isStarted() const;
    // The crash file's new part is on its way.
    bool isSendingCrashFile() const { return m_fatalInFlight; }

    // Any thread. The oldest goes beyond kMaxBreadcrumbs.
    void leaveBreadcrumb(const QString& message);
    QStringList breadcrumbs() const;

    // A non-fatal report; dropped before start. Any thread.
    void notify(const CommonError& error) override;
    void notify(const QString& message);

    // Tests: called on the GUI thread when an upload's answer came (true for 201).
    std::function<void(bool sent)> onUploadFinished;

private:
    void post(const QString& kind, const QString& message, std::function<void(bool)> done);
    void reportCrashFile();
    QString offsetFile() const;

    const Options m_options;
    vexo::Logger& m_logger;
    std::unique_ptr<NetworkSession> m_session;
    std::optional<CXSecretBytes> m_apiKey;
    bool m_fatalInFlight = false;
    mutable std::mutex m_mutex;  // guards the breadcrumbs
    std::deque<QString> m_breadcrumbs;
    // Posted work finds the reporter gone once this is.
    const std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Breadcrumbs of the screens' buttons.
class CrashReportNotifier {
public:
    CrashReportNotifier() = delete;
    // Leaves control + " was clicked in " + screen + " screen" with the shared reporter.
    static void leaveClickBreadcrumb(const QString& control, const QString& screen);
    static QString clickBreadcrumb(const QString& control, const QString& screen);
};

}  // namespace cofferix
