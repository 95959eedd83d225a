#include "identity/unlock/UnlockErrors.h"

#include "storage/keychain/KeychainError.h"

namespace cofferix {

QString describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common.errorDescription();
    } catch (const KeychainError& keychain) {
        return keychain.localizedDescription();
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::optional<CommonError> commonErrorOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CommonError& common) {
        return common;
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace cofferix
