/*
 * Runs HTTP requests on one dedicated thread and reports each result on a queue the caller
 * chooses. start() wraps a request in a Transfer and posts run() to the session's thread; the
 * reply's signals collect the answer there, and deliver() moves it to the caller's queue.
 * Cancelling can come from another thread, so the cancel flag and the completion are guarded by a
 * mutex, while the reply and the size flag are touched on the session's thread alone.
 */
#include "api/NetworkSession.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>
#include <mutex>

#include "dispatch/Queue.h"

namespace cofferix {

// Posted calls and signal handlers hold a shared pointer to the transfer, so it outlives a caller
// that drops its handle.
class NetworkSession::Transfer final : public APIRequestCancallable,
                                       public std::enable_shared_from_this<Transfer> {
public:
    Transfer(QNetworkAccessManager* manager, dispatch::Queue& queue,
             std::function<void(NetworkResponse)> completion)
        : m_manager(manager), m_queue(queue), m_completion(std::move(completion)) {}

    void cancel() override {
        {
            std::lock_guard lock(m_mutex);
            // exchange() returns the earlier value, so a repeated cancel stops here and a single
            // abort is posted.
            if (std::exchange(m_cancelled, true)) {
                return;
            }
        }
        // Aborting closes the connection, so a stalled answer does not hold it.
        QMetaObject::invokeMethod(
            m_manager, [self = shared_from_this()] { self->abort(); }, Qt::QueuedConnection);
    }

    // On the session's thread.
    void run(URLRequest request, const QSslConfiguration& tls) {
        // A cancel that arrives before this queued call runs means that nothing is sent.
        if (isCancelled()) {
            return;
        }
        request.request.setSslConfiguration(tls);
        QNetworkReply* reply =
            request.body
                ? m_manager->sendCustomRequest(request.request, request.method, *request.body)
                : m_manager->sendCustomRequest(request.request, request.method);
        m_reply = reply;
        auto self = shared_from_this();
        // Refuses by the declared length as soon as the headers are in. Exactly 67108864 bytes
        // pass; one more is refused.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [self, reply] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > kMaxAnswerBytes) {
                self->refuseTooLarge();
            }
        });
        // Counts the bytes received, which also covers answers that declare no length.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [self](qint64 received, qint64) {
                             if (received > kMaxAnswerBytes) {
                                 self->refuseTooLarge();
                             }
                         });
        // abort() ends in this signal too, so a cut-off answer is still reported. The reply is the
        // connection's context object, so deleting it drops the handler and its hold on the
        // transfer.
        QObject::connect(reply, &QNetworkReply::finished, reply, [self, reply] {
            NetworkResponse response;
            response.kind = reply->error();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Without a response, such as after a failed connection, the attribute is invalid and
            // status stays empty.
            if (status.isValid()) {
                response.status = status.toInt();
            }
            response.tooLarge = self->m_tooLarge;
            if (!response.tooLarge) {
                response.body = reply->readAll();
            }
            // Deletion is deferred because the reply is still emitting the signal being handled.
            reply->deleteLater();
            self->deliver(std::move(response));
        });
    }

private:
    bool isCancelled() {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }

    void abort() {
        if (m_reply) {
            m_reply->abort();
        }
    }

    void refuseTooLarge() {
        // Set before abort(), which can emit finished at once; the handler there reads this flag.
        m_tooLarge = true;
        abort();
    }

    void deliver(NetworkResponse response) {
        m_queue.async([self = shared_from_this(), response = std::move(response)]() mutable {
            std::function<void(NetworkResponse)> completion;
            {
                std::lock_guard lock(self->m_mutex);
                // Checked on the caller's queue, right before the call, so a cancel made after the
                // answer arrived but before this step still suppresses the completion.
                if (self->m_cancelled || !self->m_completion) {
                    return;
                }
                // Taken out under the lock and called after it is released, so a completion may
                // call cancel() without locking the mutex twice.
                completion = std::move(self->m_completion);
                // A moved-from std::function has an unspecified state; clearing it makes the
                // emptiness test above reliable.
                self->m_completion = nullptr;
            }
            completion(std::move(response));
        });
    }

    QNetworkAccessManager* const m_manager;
    // Held by reference, so the queue has to outlive the transfer.
    dispatch::Queue& m_queue;
    std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void(NetworkResponse)> m_completion;
    // Session thread only.
    QPointer<QNetworkReply> m_reply;
    bool m_tooLarge = false;
};

QSslConfiguration NetworkSession::tlsConfiguration(const QString& caBundle) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // setCaCertificates() replaces the list, so the system's authorities are gathered first and
    // the bundle is added to them.
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    if (!caBundle.isEmpty()) {
        authorities += QSslCertificate::fromPath(caBundle, QSsl::Pem);
    }
    tls.setCaCertificates(authorities);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return tls;
}

NetworkSession::NetworkSession(const QString& caBundle)
    : m_tls(std::make_unique<QSslConfiguration>(tlsConfiguration(caBundle))),
      m_thread(std::make_unique<QThread>()) {
    m_thread->setObjectName(QStringLiteral("api-network"));
    m_manager = new QNetworkAccessManager;
    m_manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // The manager has no parent, which moveToThread() requires, and is moved before the thread
    // starts to handle its events.
    m_manager->moveToThread(m_thread.get());
    m_thread->start();
}

NetworkSession::~NetworkSession() {
    // The manager is deleted on its own thread, and before quit(), since the event loop has to be
    // running to do it. The call blocks, so the destructor must run on a different thread or it
    // would wait for itself.
    QMetaObject::invokeMethod(
        m_manager, [manager = m_manager] { delete manager; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

QNetworkAccessManager& NetworkSession::manager() {
    return *m_manager;
}

std::shared_ptr<APIRequestCancallable> NetworkSession::start(
    URLRequest request, dispatch::Queue& queue, std::function<void(NetworkResponse)> completion) {
    // Shared ownership is needed from the start, because run() calls shared_from_this().
    auto transfer = std::make_shared<Transfer>(m_manager, queue, std::move(completion));
    // Queued even when called on the session's thread, so the caller's start() does no network
    // work itself.
    QMetaObject::invokeMethod(
        m_manager,
        [transfer, tls = *m_tls, request = std::move(request)]() mutable {
            transfer->run(std::move(request), tls);
        },
        Qt::QueuedConnection);
    return transfer;
}

}  // namespace cofferix
