#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "cxinterface/CXIdentityCrypto.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace cofferix {

// Streams one package into a private temporary folder (mode 0700), hashing it as it arrives, and
// stops as soon as more than the announced size comes. The folder goes with the object. GUI thread.
class PackageDownload : public QObject {
    Q_OBJECT
public:
    struct Progress {
        std::function<void(std::uint64_t)> expectedLength;
        std::function<void(std::uint64_t)> received;
    };
    enum class Failure {
        transfer,  // the server or the connection failed
        mismatch,  // not the announced size or SHA-256
        storage,   // the package could not be written here
    };
    struct Result {
        std::optional<Failure> failure;
        // The path of the whole package, or why there is none.
        QString pathOrReason;
    };
    // Runs once, from the event loop, unless the download is destroyed first.
    using Completion = std::function<void(Result)>;

    PackageDownload(QNetworkAccessManager& manager, QSslConfiguration tls, QUrl url,
                    std::int64_t size, QString sha256Hex, QObject* parent = nullptr);
    ~PackageDownload() override;

    void start(Progress progress, Completion completion);
    // Stops without calling the completion.
    void cancel();

    QString folder() const { return m_folder.path(); }

private:
    void fail(Failure failure, const QString& reason);
    void deliver(Completion completion, Result result);
    void readAvailable();
    void finished();

    QNetworkAccessManager& m_manager;
    const QSslConfiguration m_tls;
    const QUrl m_url;
    const std::int64_t m_size;
    const QString m_sha256;
    QTemporaryDir m_folder;
    QFile m_file;
    CXIdentityCrypto::Sha256 m_hash;
    std::int64_t m_received = 0;
    QPointer<QNetworkReply> m_reply;
    Progress m_progress;
    Completion m_completion;
};

}  // namespace cofferix
