/*
 * Lets one process per session own a bus name, and passes the URLs of later starts to that owner.
 * A start calls claim: it becomes the owner, hands its request over, or runs alone when there is
 * no bus. In the owner, the exported slots turn incoming calls into signals. A separate helper
 * waits with a time limit for another process to end.
 */
#include "shell/app/SingleInstance.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <cerrno>

#include "VexoLogger/Logger.h"
#include "shell/opening/OpenRequestRouting.h"

namespace cofferix {

namespace {

// The running instance answers from its main loop; a start must not hang on a stuck one.
constexpr int kHandOverTimeoutMs = 10000;

}  // namespace

const QString SingleInstance::serviceName = QStringLiteral("com.cofferix.Cofferix");
const QString SingleInstance::objectPath = QStringLiteral("/com/cofferix/Cofferix");
const QString SingleInstance::interfaceName = QStringLiteral("com.cofferix.Cofferix.Application");

SingleInstance::SingleInstance(QDBusConnection bus, vexo::Logger& logger, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_logger(logger) {}

SingleInstance::~SingleInstance() {
    // Only the owner has anything to withdraw; after any other outcome the name belongs to someone
    // else or there is no bus.
    if (m_registered) {
        m_bus.unregisterObject(objectPath);
        m_bus.unregisterService(serviceName);
    }
}

SingleInstance::Outcome SingleInstance::claim(const QList<QUrl>& urls) {
    if (!m_bus.isConnected() || !m_bus.interface()) {
        m_logger.warning("No session bus: this Cofferix runs alone, a second start is not noticed");
        return Outcome::alone;
    }
    // The object first: a call that arrives right after the name is taken finds it.
    m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    // Without queueing, a taken name is reported at once; a queued start would inherit the name
    // later, although it had already handed its request over.
    const auto reply =
        m_bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_registered = true;
        return Outcome::first;
    }
    m_bus.unregisterObject(objectPath);
    QDBusMessage call;
    if (urls.isEmpty()) {
        call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                              QStringLiteral("Activate"));
    } else {
        QStringList texts;
        for (const QUrl& url : urls) {
            // Full encoding matches the strict parse in OpenUrls: a space travels as %20, while a
            // raw one would be rejected there.
            texts << url.toString(QUrl::FullyEncoded);
        }
        call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName,
                                              QStringLiteral("OpenUrls"));
        call << texts;
    }
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage) {
        m_logger.warning("The running Cofferix did not take the request: " +
                         answer.errorMessage().toStdString());
    }
    // This is also the outcome after an error or timeout, where the warning is the only trace.
    return Outcome::handedOver;
}

void SingleInstance::Activate() {
    emit activationRequested();
}

void SingleInstance::OpenUrls(const QStringList& urls) {
    // Any process of the session can call: a request beyond the bounds is refused before any of
    // its URLs is parsed.
    if (const std::optional<QString> refusal = openRequestRefusal(urls)) {
        m_logger.error("Refused an open request: " + refusal->toStdString());
        return;
    }
    QList<QUrl> parsed;
    for (const QString& text : urls) {
        const QUrl url(text, QUrl::StrictMode);
        // A bare path such as /tmp/a parses as a valid URL but has no scheme, so it is dropped
        // here.
        if (url.isValid() && !url.scheme().isEmpty()) {
            parsed.append(url);
        }
    }
    // With no usable URL left, the call still counts as a plain activation.
    if (parsed.isEmpty()) {
        emit activationRequested();
        return;
    }
    emit openRequested(parsed);
}

// True means the process is known to have ended; a timeout or any other failure gives false. The
// process need not be a child of this one.
bool waitForProcessEnd(pid_t pid, std::chrono::milliseconds limit) {
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) {
        // Gone already (ESRCH), or a kernel without process descriptors: nothing to wait for.
        return errno == ESRCH;
    }
    pollfd entry{process, POLLIN, 0};
    int ready = 0;
    do {
        // The descriptor turns readable when the process ends. A limit of 0 checks once without
        // waiting; a signal restarts the wait.
        ready = ::poll(&entry, 1, static_cast<int>(limit.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(process);
    return ready > 0;
}

}  // namespace cofferix
