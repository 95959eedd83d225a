/*
 * Sends crash and error reports as JSON over HTTPS. start() stores the key and looks for
 * unreported bytes in the crash file, while notify() goes through the main queue; both end in
 * post(), which adds the current breadcrumbs. The offset file remembers how far the crash file was
 * reported and moves on only after the service has accepted an upload. The key and the in-flight
 * flag belong to the GUI thread and have no lock; the breadcrumbs may come from any thread and are
 * guarded by the mutex.
 */
#include "shell/integrations/CrashReporter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/Logger.h"
#include "api/NetworkSession.h"
#include "common/device/BundleInformation.h"
#include "dispatch/MainQueue.h"
#include "foundation/DeploymentConfig.h"
#include "shell/integrations/ApplicationFolders.h"

namespace cofferix {

// The session reads m_options, not the parameter, which has been moved from by then. This relies
// on m_options being declared before m_session.
CrashReporter::CrashReporter(Options options, vexo::Logger& logger)
    : m_options(std::move(options)),
      m_logger(logger),
      m_session(std::make_unique<NetworkSession>(m_options.caBundle)) {}

CrashReporter::~CrashReporter() = default;

const std::shared_ptr<CrashReporter>& CrashReporter::shared() {
    // Built at the first call, from whichever thread makes it, and kept until the process ends.
    // The deployment's values are copied then, so a later change to them is not seen.
    static const std::shared_ptr<CrashReporter> reporter = [] {
        const DeploymentConfig& config = DeploymentConfig::current();
        Options options;
        options.baseURL = config.crashReportsBaseURL;
        options.caBundle = config.caBundle;
        options.cacheFolder = applicationCacheFolder();
        options.crashFile = coreCrashFile();
        options.appVersion = shortVersionString(*vexo::Bundle::main()).value_or(QString());
        options.os = QStringLiteral("Linux ") + runningKernelRelease();
        return std::make_shared<CrashReporter>(options, vexo::appLogger());
    }();
    return reporter;
}

bool CrashReporter::isStarted() const {
    return m_apiKey.has_value();
}

void CrashReporter::start(const CXSecretBytes& apiKey) {
    // An empty key leaves the reporter stopped, and a later call with a real key can still start
    // it. Once a key is held, the argument is not looked at, and the call only checks the crash
    // file again.
    if (!m_apiKey) {
        if (apiKey.empty()) {
            m_logger.error("Crash reports are off: no API key is configured");
            return;
        }
        m_apiKey = apiKey;
    }
    reportCrashFile();
}

void CrashReporter::leaveBreadcrumb(const QString& message) {
    std::lock_guard lock(m_mutex);
    m_breadcrumbs.push_back(message);
    // One message is added at a time, so dropping one is enough: the 101st pushes out the first.
    if (m_breadcrumbs.size() > kMaxBreadcrumbs) {
        m_breadcrumbs.pop_front();
    }
}

QStringList CrashReporter::breadcrumbs() const {
    std::lock_guard lock(m_mutex);
    return QStringList(m_breadcrumbs.begin(), m_breadcrumbs.end());
}

void CrashReporter::notify(const CommonError& error) {
    notify(error.errorDescription());
}

void CrashReporter::notify(const QString& message) {
    // The key may only be read on the main queue, so the check waits until the work runs there.
    // The weak pointer is tested first, because the reporter may be destroyed before that. The
    // report carries the breadcrumbs of that later moment, not those of the call.
    dispatch::main().post([this, alive = std::weak_ptr<int>(m_alive), message] {
        if (!alive.expired() && m_apiKey) {
            post(QStringLiteral("nonfatal"), message, nullptr);
        }
    });
}

QString CrashReporter::offsetFile() const {
    return QDir(m_options.cacheFolder).filePath(QStringLiteral("crash-report-offset"));
}

void CrashReporter::reportCrashFile() {
    // Without a place to note what went, the same crash would go at every start.
    if (m_fatalInFlight || m_options.cacheFolder.isEmpty()) {
        return;
    }
    QFile crash(m_options.crashFile);
    if (!crash.open(QIODevice::ReadOnly)) {
        return;
    }
    qint64 offset = 0;
    QFile stored(offsetFile());
    if (stored.open(QIODevice::ReadOnly)) {
        // Text that is not a number reads as 0 and a negative number is raised to 0. As with a
        // missing offset file, the whole crash file then counts as new.
        offset = std::max<qint64>(0, stored.readAll().trimmed().toLongLong());
    }
    // The size is taken once and used to the end. Bytes written to the file during the upload lie
    // beyond it and are left for the next start().
    const qint64 end = crash.size();
    // A shorter file was started anew: all of it is new.
    if (offset > end) {
        // For example, with 5000 stored and a file of 1200 bytes, the offset becomes 0 and all
        // 1200 bytes are sent.
        offset = 0;
    }
    if (offset == end) {
        return;
    }
    // The newest part is kept when more came than a report holds.
    crash.seek(std::max(offset, end - kMaxFatalBytes));
    // The position after the seek is the start of the part to send. With offset 0 and a file of 3
    // MiB, reading starts at 2 MiB and takes 1 MiB. The skipped 2 MiB are not sent later, since
    // the offset noted on success is the end of the file.
    const QString text = QString::fromUtf8(crash.read(end - crash.pos()));
    m_fatalInFlight = true;
    post(QStringLiteral("fatal"), text, [this, end](bool sent) {
        // Cleared on failure too, so that the next start() can try the same part again.
        m_fatalInFlight = false;
        if (!sent) {
            return;
        }
        QDir().mkpath(m_options.cacheFolder);
        // QSaveFile puts the new number in place only at commit, so an interrupted write leaves
        // the old offset and not half a number.
        QSaveFile file(offsetFile());
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray::number(end));
            file.commit();
        }
    });
}

void CrashReporter::post(const QString& kind, const QString& message,
                         std::function<void(bool)> done) {
    QString base = m_options.baseURL;
    // The path added below brings its own slash, so a base that ends in one or more slashes loses
    // them all.
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    // In strict mode a malformed address gives an empty URL. Its scheme is empty as well, so the
    // HTTPS check also refuses it.
    const QUrl url(base + QStringLiteral("/v1/reports"), QUrl::StrictMode);
    if (url.scheme() != QLatin1String("https")) {
        m_logger.error("Crash report not sent: the service is not an HTTPS address");
        return;
    }
    const QJsonObject body{
        {QStringLiteral("kind"), kind},
        {QStringLiteral("message"), message},
        {QStringLiteral("breadcrumbs"), QJsonArray::fromStringList(breadcrumbs())},
        {QStringLiteral("appVersion"), m_options.appVersion},
        {QStringLiteral("os"), m_options.os},
        {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
    };
    URLRequest request;
    request.request.setUrl(url);
    request.request.setRawHeader("Content-Type", "application/json");
    // Both callers make sure that a key is there: start() sets it before it reads the crash file,
    // and notify() checks it. The view points into the stored key, and the QByteArray below makes
    // its own copy for the header.
    const std::string_view key = m_apiKey->text();
    request.request.setRawHeader("Crash-Api-Key",
                                 QByteArray(key.data(), static_cast<int>(key.size())));
    request.method = "POST";
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // The answer is asked for on the main queue, which lets the callback change m_fatalInFlight
    // without a lock.
    m_session->start(std::move(request), dispatch::main(),
                     [this, kind, done = std::move(done)](NetworkResponse response) {
                         // Only 201 counts as accepted; a 200 is a failure, and so is no status at
                         // all, which is logged as 0.
                         const bool sent = response.status == 201;
                         if (sent) {
                             m_logger.info("Crash report sent (" + kind.toStdString() + ")");
                         } else {
                             m_logger.error("Crash report not sent (" + kind.toStdString() +
                                            "), status " +
                                            std::to_string(response.status.value_or(0)));
                         }
                         // Runs before onUploadFinished, so a listener already finds the in-flight
                         // flag cleared and the offset noted.
                         if (done) {
                             done(sent);
                         }
                         if (onUploadFinished) {
                             onUploadFinished(sent);
                         }
                     });
}

QString CrashReportNotifier::clickBreadcrumb(const QString& control, const QString& screen) {
    return control + QStringLiteral(" was clicked in ") + screen + QStringLiteral(" screen");
}

void CrashReportNotifier::leaveClickBreadcrumb(const QString& control, const QString& screen) {
    // Works before start() too: breadcrumbs need no key, so clicks made earlier are part of the
    // first report.
    CrashReporter::shared()->leaveBreadcrumb(clickBreadcrumb(control, screen));
}

}  // namespace cofferix
