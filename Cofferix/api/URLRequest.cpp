/*
 * Converts a request record into a URL, headers and an optional body. makeURLRequest() joins and
 * checks the address first, then places the parameters, then adds headers, so a malformed address
 * is reported before anything is serialised. The helpers pass along text that is already
 * percent-encoded, and each piece must be encoded exactly once. Failures leave as CommonError
 * exceptions, with no partial request returned.
 */
#include "api/URLRequest.h"

#include <QUrl>

#include "common/CommonError.h"

namespace cofferix {

namespace {

// Qt applies this to inactivity: a transfer is aborted after 60 seconds without bytes moving, not
// after 60 seconds in total.
constexpr int kTimeoutMilliseconds = 60 * 1000;

// The result is plain ASCII, for example "a b" becomes "a%20b", so the later fromLatin1()
// conversions lose nothing.
QByteArray percent(const std::string& text) {
    return QUrl::toPercentEncoding(QString::fromStdString(text));
}

// Walks nested values and writes one pair for each leaf: {"a": {"b": [1, 2]}} gives
// a%5Bb%5D%5B%5D=1&a%5Bb%5D%5B%5D=2. The key arrives encoded, so it is extended but not encoded
// again. Empty arrays and objects write nothing.
void appendQuery(QByteArray& out, const QByteArray& key, const nlohmann::json& value) {
    if (value.is_array()) {
        for (const auto& element : value) {
            appendQuery(out, key + "%5B%5D", element);
        }
        return;
    }
    if (value.is_object()) {
        for (const auto& [name, element] : value.items()) {
            appendQuery(out, key + "%5B" + percent(name) + "%5D", element);
        }
        return;
    }
    // The separator is added when a pair is about to be written, so skipped empty containers leave
    // no stray "&".
    if (!out.isEmpty()) {
        out += '&';
    }
    out += key;
    out += '=';
    // Strings are used directly because dump() would put quotes around them; null leaves "key="
    // with no value.
    if (value.is_string()) {
        out += percent(value.get_ref<const std::string&>());
    } else if (!value.is_null()) {
        out += percent(value.dump());  // true, false and numbers as JSON writes them
    }
}

QByteArray serialise(const nlohmann::json& value) {
    try {
        return QByteArray::fromStdString(value.dump());
    } catch (const nlohmann::json::exception&) {
        throw CommonError::jsonParsingFailed();  // text that is not UTF-8: send nothing
    }
}

QString fullURLText(const ApiRequestable& record) {
    QString text = record.host() + QString::fromStdString(record.path());
    for (const std::string& segment : record.dataSegments()) {
        // An empty segment would drop out of the path's structure, and these characters would be
        // read as separators, so both are refused.
        if (segment.empty() || segment.find_first_of("/?#") != std::string::npos) {
            throw CommonError::apiUrlMalformed();
        }
        // Joins with exactly one slash: "/v1/x" and "/v1/x/" both give "/v1/x/a" for the segment
        // "a".
        if (!text.endsWith(QLatin1Char('/'))) {
            text += QLatin1Char('/');
        }
        text += QString::fromLatin1(percent(segment));
    }
    return text;
}

bool sameOrigin(const QUrl& url, const QString& origin) {
    // With no origin configured nothing matches, so no bearer token is added.
    if (origin.isEmpty()) {
        return false;
    }
    const QUrl base(origin);
    // A missing port counts as 443, so an address with ":443" equals one without it.
    return url.scheme() == base.scheme() && url.host() == base.host() &&
           url.port(443) == base.port(443);
}

}  // namespace

QByteArray encodeQuery(const nlohmann::json& params) {
    QByteArray out;
    // Top-level values other than an object have no names to use as keys and give an empty query.
    if (params.is_object()) {
        for (const auto& [name, value] : params.items()) {
            appendQuery(out, percent(name), value);
        }
    }
    return out;
}

RequestHeaders standardHeaders(const ApiRequestable& record, const RequestContext& context,
                               bool withToken) {
    RequestHeaders headers{
        {QStringLiteral("Content-Type"), QStringLiteral("application/json;charset=utf-8")},
        {QStringLiteral("user-agent"), context.userAgent}};
    // The token needs all three: the caller's permission, a token in the context and the record's
    // consent. The signing headers below depend on the record alone.
    if (withToken && context.authToken && record.shouldAddAuthHeader()) {
        headers[QStringLiteral("Authorization")] =
            QStringLiteral("Bearer token:") + *context.authToken;
    }
    if (const auto timestamp = record.authTimestamp()) {
        headers[QStringLiteral("X-Authorization-Timestamp")] = *timestamp;
    }
    if (const auto signature = record.authActionSignature()) {
        headers[QStringLiteral("X-Authorization-Action-Signature")] = *signature;
    }
    return headers;
}

URLRequest makeURLRequest(const ApiRequestable& record, const RequestContext& context) {
    // Strict parsing rejects invalid characters instead of repairing them. The path is not encoded
    // beforehand, so records must supply it in valid form.
    QUrl url(fullURLText(record), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        url.hasQuery() || url.hasFragment()) {
        throw CommonError::apiUrlMalformed();
    }

    URLRequest result;
    result.method = methodText(record.method());
    const auto items = record.paramsForItems();
    const auto params = record.params();
    // Item parameters take precedence over params() and go into the body whatever the method is.
    if (items) {
        result.body = serialise(*items);
    } else if (params && record.method() == RequestMethod::get) {
        const QByteArray query = encodeQuery(*params);
        // Setting an empty query would leave a trailing "?" on the URL.
        if (!query.isEmpty()) {
            url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        }
    } else if (params) {
        result.body = serialise(*params);
    }

    result.request.setUrl(url);
    // The bearer token goes only to the account service, whatever host a record names.
    const RequestHeaders headers = record.headers().value_or(
        standardHeaders(record, context, sameOrigin(url, context.apiBaseURL)));
    // A record that returns its own headers() replaces the standard set as a whole, so content
    // type, user agent and token are then not added.
    for (const auto& [name, value] : headers) {
        result.request.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    result.request.setTransferTimeout(kTimeoutMilliseconds);
    result.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::AlwaysNetwork);
    result.request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    result.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::SameOriginRedirectPolicy);
    return result;
}

}  // namespace cofferix
