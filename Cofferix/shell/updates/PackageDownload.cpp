/*
 * Downloads one package to a file of its own while counting and hashing the bytes, and reports
 * either its path or one failure. start() opens the file and sends the request; readAvailable()
 * consumes the data as it comes, and finished() takes the rest and compares the total and the
 * digest with the announced values. A null m_reply means that the transfer is over or given up, so
 * the handlers test it after a step that may fail. Results leave through deliver(), from fail() or
 * from the end of finished().
 */
#include "shell/updates/PackageDownload.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace cofferix {

namespace {

// toHex() writes lowercase digits, {0x0a, 0xff} as "0aff", and the comparison in finished() is
// case-sensitive, so the announced hash must be lowercase too.
QString hex(const std::vector<std::uint8_t>& bytes) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()))
            .toHex());
}

}  // namespace

PackageDownload::PackageDownload(QNetworkAccessManager& manager, QSslConfiguration tls, QUrl url,
                                 std::int64_t size, QString sha256Hex, QObject* parent)
    : QObject(parent),
      m_manager(manager),
      m_tls(std::move(tls)),
      m_url(std::move(url)),
      m_size(size),
      m_sha256(std::move(sha256Hex)),
      m_folder(QDir::tempPath() + QStringLiteral("/cofferix-update-XXXXXX")) {}

PackageDownload::~PackageDownload() {
    cancel();
}

// One run per object: m_received and m_hash are not reset here.
void PackageDownload::start(Progress progress, Completion completion) {
    m_progress = std::move(progress);
    m_completion = std::move(completion);
    if (!m_folder.isValid()) {
        fail(Failure::storage, QStringLiteral("no temporary folder: ") + m_folder.errorString());
        return;
    }
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The name is ours: nothing of the download names a file.
    m_file.setFileName(m_folder.filePath(QStringLiteral("cofferix-update.deb")));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(Failure::storage, QStringLiteral("cannot write the package: ") + m_file.errorString());
        return;
    }
    if (m_progress.expectedLength) {
        m_progress.expectedLength(static_cast<std::uint64_t>(m_size));
    }
    QNetworkRequest request(m_url);
    request.setSslConfiguration(m_tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Redirect answers pass because the manager follows them. Otherwise only 200 will do: a
        // 204 or 206 ends as a transfer failure.
        if (status != 200 && (status < 300 || status > 399)) {
            fail(Failure::transfer, QStringLiteral("the package server answered %1").arg(status));
            return;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // A missing length is let through; the byte counts in readAvailable() and finished() still
        // decide.
        if (length.isValid() && length.toLongLong() != m_size) {
            fail(Failure::mismatch, QStringLiteral("the package is not of the announced size"));
        }
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &PackageDownload::readAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &PackageDownload::finished);
}

void PackageDownload::cancel() {
    m_completion = nullptr;
    if (m_reply) {
        // abort() emits finished, so the slots are disconnected first; otherwise finished() would
        // run in the middle of cancelling.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void PackageDownload::deliver(Completion completion, Result result) {
    // Later, from the event loop: the owner may destroy the download in its completion, which
    // must not happen inside the reply's signal that is still using it.
    if (completion) {
        QMetaObject::invokeMethod(
            this, [completion = std::move(completion), result] { completion(result); },
            Qt::QueuedConnection);
    }
}

void PackageDownload::fail(Failure failure, const QString& reason) {
    // Taken out before cancel(), which clears m_completion.
    Completion completion = std::move(m_completion);
    cancel();
    m_file.close();
    m_file.remove();
    deliver(std::move(completion), {failure, reason});
}

void PackageDownload::readAvailable() {
    while (m_reply && m_reply->bytesAvailable() > 0) {
        const QByteArray piece = m_reply->read(256 * 1024);
        m_received += piece.size();
        // With 600000 bytes announced, the pieces may be 262144, 262144 and 75712. One byte more
        // makes 600001 and fails before that piece is hashed or written.
        if (m_received > m_size) {
            fail(Failure::mismatch, QStringLiteral("the package is larger than announced"));
            return;
        }
        m_hash.update({reinterpret_cast<const std::uint8_t*>(piece.constData()),
                       static_cast<std::size_t>(piece.size())});
        if (m_file.write(piece) != piece.size()) {
            fail(Failure::storage,
                 QStringLiteral("cannot write the package: ") + m_file.errorString());
            return;
        }
        if (m_progress.received) {
            m_progress.received(static_cast<std::uint64_t>(piece.size()));
        }
    }
}

void PackageDownload::finished() {
    if (!m_reply) {
        return;
    }
    // Data may still be buffered when finished arrives. Reading it can fail and clear m_reply,
    // hence the second test.
    readAvailable();
    if (!m_reply) {
        return;
    }
    const QNetworkReply::NetworkError error = m_reply->error();
    const QString errorText = m_reply->errorString();
    m_reply->disconnect(this);
    m_reply->deleteLater();
    m_reply = nullptr;
    if (error != QNetworkReply::NoError) {
        fail(Failure::transfer, QStringLiteral("the download failed: ") + errorText);
        return;
    }
    // Brings out a write error that the file's buffer held back, such as a full disk, before the
    // package counts as whole.
    if (!m_file.flush()) {
        fail(Failure::storage, QStringLiteral("cannot write the package: ") + m_file.errorString());
        return;
    }
    m_file.close();
    // Too many bytes were refused while reading, so a difference here means too few.
    if (m_received != m_size) {
        fail(Failure::mismatch, QStringLiteral("the package is not of the announced size"));
        return;
    }
    const auto digest = m_hash.finish();
    if (!digest.ok() || hex(digest.value()) != m_sha256) {
        fail(Failure::mismatch, QStringLiteral("the package's SHA-256 is not the announced one"));
        return;
    }
    deliver(std::move(m_completion), {std::nullopt, m_file.fileName()});
}

}  // namespace cofferix
