#pragma once

#include <QString>

#include "api/ApiRequestable.h"

namespace cofferix {

// The download host: COFFERIX_DOWNLOAD_URL when it is an HTTPS origin, else the maker's
// content-delivery origin. Read once; safe from any thread.
const QString& downloadHost();
// The feature document's path on the download host: COFFERIX_FEATURE_DOCUMENT_PATH when it is a
// path beginning with "/", else the Linux document. The original platform's document names
// version conditions of its own releases, which would force updates that do not exist here.
const QString& featureDocumentPath();

// GET of the feature document: the download host instead of the account service, exactly the
// one Content-Type header (no authorisation, no user agent), no query and no body.
class VexoCDNEndpoint final : public ApiRequestable {
public:
    explicit VexoCDNEndpoint(QString host = downloadHost(), QString path = featureDocumentPath())
        : m_host(std::move(host)), m_path(std::move(path)) {}

    QString host() const override { return m_host; }
    RequestMethod method() const override { return RequestMethod::get; }
    std::string path() const override { return m_path.toStdString(); }
    std::optional<RequestHeaders> headers() const override {
        return RequestHeaders{
            {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=utf-8")}};
    }
    bool shouldAddAuthHeader() const override { return false; }
    std::optional<nlohmann::json> params() const override { return std::nullopt; }

private:
    QString m_host;
    QString m_path;
};

}  // namespace cofferix
