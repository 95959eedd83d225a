/*
 * Builds CommonError values and composes their English messages. The factories go through the
 * private constructor, which fills the members and then stores errorDescription() as UTF-8 for
 * what(). errorDescription() words the cases that carry values itself and leaves the rest to
 * plainMessage(), whose switch is generated from the list in CommonErrorCases.h. A reportedError
 * holds another CommonError, so both its message and its comparison recurse through the chain.
 */
#include "common/CommonError.h"

#include <utility>

#include "common/text/TextFunctions.h"

namespace cofferix {
namespace {

// Gives the fixed message of a case without values, and an empty string for a case that carries
// them; errorDescription() handles those before it calls here.
QString plainMessage(CommonError::Case kind) {
    switch (kind) {
// One switch label per list row: the offline row becomes case CommonError::Case::offline returning
// its literal, so a new row needs no edit here.
#define CX_COMMON_ERROR_MESSAGE(name, message) \
    case CommonError::Case::name:              \
        return QStringLiteral(message);
        CX_COMMON_ERROR_PLAIN_CASES(CX_COMMON_ERROR_MESSAGE)
#undef CX_COMMON_ERROR_MESSAGE
        default:
            return {};
    }
}

// The heading, then ": " and the detail when the detail holds more than white space.
QString withTrimmedDetail(const QString& heading, const QString& detail) {
    return appendingDetail(heading, detail, QStringLiteral(": "));
}

// Picks the transport errors that count as a lost connection. Others, such as
// ConnectionRefusedError or TimeoutError, give false, and fromRequestFailure() then keeps their
// description.
bool meansOffline(QNetworkReply::NetworkError kind) {
    switch (kind) {
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            return true;
        default:
            return false;
    }
}

}  // namespace

CommonError::CommonError(Case kind, QString text, std::optional<int> backendErrorCode,
                         std::optional<int> responseStatus,
                         std::shared_ptr<const CommonError> nested)
    : m_case(kind),
      m_text(std::move(text)),
      m_backendErrorCode(backendErrorCode),
      m_responseStatus(responseStatus),
      m_nested(std::move(nested)) {
    // Has to run after the members are set, since errorDescription() reads them and, for
    // reportedError, dereferences m_nested. Storing the bytes here lets what() return a pointer
    // without building anything.
    m_what = errorDescription().toStdString();
}

CommonError CommonError::copyFolderToItself(const QString& folderName) {
    return CommonError(Case::copyFolderToItself, folderName);
}

CommonError CommonError::custom(const QString& localizedDescription,
                                std::optional<int> backendErrorCode,
                                std::optional<int> responseStatus) {
    return CommonError(Case::custom, localizedDescription, backendErrorCode, responseStatus);
}

CommonError CommonError::reportedError(const CommonError& error, const QString& endPoint) {
    // The heap copy frees the new error from the lifetime of the one passed in, and copies of the
    // new error share it.
    return CommonError(Case::reportedError, endPoint, {}, {},
                       std::make_shared<const CommonError>(error));
}

CommonError CommonError::customDropbox(const QString& localizedDescription) {
    return CommonError(Case::customDropbox, localizedDescription);
}

CommonError CommonError::failedToDecryptWithRecoveryKey(const QString& localizedDescription) {
    return CommonError(Case::failedToDecryptWithRecoveryKey, localizedDescription);
}

CommonError CommonError::shareUnableToCreatePrivateKey(const QString& localizedDescription) {
    return CommonError(Case::shareUnableToCreatePrivateKey, localizedDescription);
}

CommonError CommonError::failedToAcceptInviteToOrganization(const QString& localizedDescription) {
    return CommonError(Case::failedToAcceptInviteToOrganization, localizedDescription);
}

CommonError CommonError::failedToDeclineInviteToOrganization(const QString& localizedDescription) {
    return CommonError(Case::failedToDeclineInviteToOrganization, localizedDescription);
}

CommonError CommonError::fromRequestFailure(QNetworkReply::NetworkError kind,
                                            const QString& description,
                                            std::optional<int> responseStatus) {
    // The description and the status are dropped here: offline() carries no values.
    if (meansOffline(kind)) {
        return offline();
    }
    return custom(description, std::nullopt, responseStatus);
}

QString CommonError::errorDescription() const {
    switch (m_case) {
        case Case::copyFolderToItself:
            return QStringLiteral(
                       "You can’t paste “%1” at this location because you can’t paste an item "
                       "into itself.")
                .arg(m_text);
        case Case::custom:
        case Case::customDropbox:
            return m_text;
        case Case::reportedError:
            // Wrapping twice appends twice: unknown() reported for /a and then for /b reads "Error
            // - Unknown Endpoint: /a Endpoint: /b".
            return m_nested->errorDescription() + QStringLiteral(" Endpoint: ") + m_text;
        case Case::failedToDecryptWithRecoveryKey:
            return withTrimmedDetail(QStringLiteral("Error - failed to decrypt with recovery key"),
                                     m_text);
        case Case::failedToAcceptInviteToOrganization:
            return withTrimmedDetail(QStringLiteral("Error - Failed to accept invite"), m_text);
        case Case::failedToDeclineInviteToOrganization:
            return withTrimmedDetail(QStringLiteral("Error - Failed to decline invite"), m_text);
        case Case::shareUnableToCreatePrivateKey: {
            const QString heading = QStringLiteral("Error - Share - unable to decrypt :");
            return m_text.isEmpty() ? heading : heading + QStringLiteral(": ") + m_text;
        }
        default:
            return plainMessage(m_case);
    }
}

bool operator==(const CommonError& a, const CommonError& b) {
    if (a.m_case != b.m_case || a.m_text != b.m_text ||
        a.m_backendErrorCode != b.m_backendErrorCode || a.m_responseStatus != b.m_responseStatus) {
        return false;
    }
    // With at least one pointer null, the two are equal only when both are null. Two set pointers
    // are compared by the errors they hold, so equal errors wrapped separately match.
    if (!a.m_nested || !b.m_nested) {
        return a.m_nested == b.m_nested;
    }
    return *a.m_nested == *b.m_nested;
}

}  // namespace cofferix
