#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "api/APIRequestCancallable.h"
#include "api/URLRequest.h"

class QThread;
class QNetworkAccessManager;
class QSslConfiguration;

namespace dispatch {
class Queue;
}

namespace cofferix {

// What came back: the transport's error kind (NoError for any complete answer, whatever its
// status), the HTTP status when a response arrived, and the body.
struct NetworkResponse {
    QNetworkReply::NetworkError kind = QNetworkReply::NoError;
    std::optional<int> status;
    QByteArray body;
    // The answer was larger than kMaxAnswerBytes and was cut off.
    bool tooLarge = false;
};

// The application's one HTTP session: a thread of its own that owns the QNetworkAccessManager,
// with no cache, cookies in memory only, same-origin redirects only, and TLS verified against
// the system's CAs plus the CA bundle (host names always checked). Safe from any thread.
class NetworkSession {
public:
    static constexpr qint64 kMaxAnswerBytes = 64LL * 1024 * 1024;

    // `caBundle`: a PEM file of extra CAs, empty for none.
    explicit NetworkSession(const QString& caBundle);
    // Aborts what is in flight, without completions, and joins the thread.
    ~NetworkSession();
    NetworkSession(const NetworkSession&) = delete;
    NetworkSession& operator=(const NetworkSession&) = delete;

    // Starts the request on the session's thread and posts `completion` exactly once to `queue`
    // when it ends, unless it was cancelled first.
    std::shared_ptr<APIRequestCancallable> start(URLRequest request, dispatch::Queue& queue,
                                                 std::function<void(NetworkResponse)> completion);

    // TLS verified against the system's CAs plus the PEM file `caBundle` (empty for none).
    static QSslConfiguration tlsConfiguration(const QString& caBundle);

    // The session, for the session's own thread only.
    QNetworkAccessManager& manager();

private:
    class Transfer;

    const std::unique_ptr<const QSslConfiguration> m_tls;
    std::unique_ptr<QThread> m_thread;
    QNetworkAccessManager* m_manager = nullptr;  // lives on m_thread
};

}  // namespace cofferix
