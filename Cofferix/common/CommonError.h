#pragma once

#include <QNetworkReply>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "common/CommonErrorCases.h"

namespace cofferix {

// The application-wide error: one case and the values that case carries, with a fixed English
// message per case. An immutable value, thrown as an exception or delivered as a stream's error;
// safe to copy and read on any thread.
class CommonError : public std::exception {
public:
    enum class Case {
        copyFolderToItself,
        custom,
        reportedError,
        customDropbox,
        failedToDecryptWithRecoveryKey,
        shareUnableToCreatePrivateKey,
        failedToAcceptInviteToOrganization,
        failedToDeclineInviteToOrganization,
#define CX_COMMON_ERROR_CASE(name, message) name,
        CX_COMMON_ERROR_PLAIN_CASES(CX_COMMON_ERROR_CASE)
#undef CX_COMMON_ERROR_CASE
    };

    // The cases without values: CommonError::offline(), CommonError::unknown(), ...
#define CX_COMMON_ERROR_FACTORY(name, message) \
    static CommonError name() {                \
        return CommonError(Case::name);        \
    }
    CX_COMMON_ERROR_PLAIN_CASES(CX_COMMON_ERROR_FACTORY)
#undef CX_COMMON_ERROR_FACTORY

    static CommonError copyFolderToItself(const QString& folderName);
    static CommonError custom(const QString& localizedDescription,
                              std::optional<int> backendErrorCode = std::nullopt,
                              std::optional<int> responseStatus = std::nullopt);
    // `endPoint` is the request's path, never its URL with the query.
    static CommonError reportedError(const CommonError& error, const QString& endPoint);
    static CommonError customDropbox(const QString& localizedDescription);
    static CommonError failedToDecryptWithRecoveryKey(const QString& localizedDescription);
    static CommonError shareUnableToCreatePrivateKey(const QString& localizedDescription);
    static CommonError failedToAcceptInviteToOrganization(const QString& localizedDescription);
    static CommonError failedToDeclineInviteToOrganization(const QString& localizedDescription);

    // A failed request of the account-service client: the transport's error kind, a description
    // of the failure (built by the caller from the kind and status, never the transport's own
    // text, which holds the whole URL) and the HTTP status when a response came. A kind that
    // means no connection gives `offline`; any other `custom` with no backend code.
    static CommonError fromRequestFailure(QNetworkReply::NetworkError kind,
                                          const QString& description,
                                          std::optional<int> responseStatus);

    Case kind() const {
        return m_case;
    }
    // The case's message.
    QString errorDescription() const;
    // errorDescription() in UTF-8.
    const char* what() const noexcept override {
        return m_what.c_str();
    }

    // `folderName` of copyFolderToItself, `localizedDescription` of the cases that carry one,
    // `endPoint` of reportedError; empty for the other cases.
    const QString& text() const {
        return m_text;
    }
    const std::optional<int>& backendErrorCode() const {
        return m_backendErrorCode;
    }
    const std::optional<int>& responseStatus() const {
        return m_responseStatus;
    }
    // The wrapped error of reportedError; null for the other cases.
    const CommonError* nestedError() const {
        return m_nested.get();
    }

    // Same case and equal values; a nested error by the same rule.
    friend bool operator==(const CommonError& a, const CommonError& b);

private:
    explicit CommonError(Case kind, QString text = {}, std::optional<int> backendErrorCode = {},
                         std::optional<int> responseStatus = {},
                         std::shared_ptr<const CommonError> nested = {});

    Case m_case;
    QString m_text;
    std::optional<int> m_backendErrorCode;
    std::optional<int> m_responseStatus;
    std::shared_ptr<const CommonError> m_nested;
    std::string m_what;
};

}  // namespace cofferix
