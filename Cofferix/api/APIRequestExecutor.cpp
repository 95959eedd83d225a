/*
 * Combines a record with the token, user agent and base URL into a URL request and starts it on
 * the session, keeping no state per request.
 */
#include "api/APIRequestExecutor.h"

#include "api/URLRequest.h"
#include "storage/keychain/KeychainStringStore.h"

namespace cofferix {

APIRequestExecutor::APIRequestExecutor(std::shared_ptr<NetworkSession> session,
                                       KeychainStringStore& tokens, QString userAgent,
                                       QString apiBaseURL)
    : m_session(std::move(session)),
      m_tokens(tokens),
      m_userAgent(std::move(userAgent)),
      m_apiBaseURL(std::move(apiBaseURL)) {}

std::shared_ptr<APIRequestCancallable> APIRequestExecutor::start(
    const ApiRequestable& request, const RequestOptions& options, dispatch::Queue& queue,
    std::function<void(NetworkResponse)> completion) {
    // The token is read at every conversion, so a repeat after a renewal sends the new one.
    const RequestContext context{m_apiBaseURL, m_userAgent,
                                 options.authorizationToken
                                     ? options.authorizationToken
                                     : m_tokens.loadString(KeychainValueKey::token)};
    // The conversion is evaluated before the session is called, so a CommonError thrown by it
    // leaves nothing in flight; APIService catches it. A token given in the options wins, and the
    // store is then not read.
    return m_session->start(makeURLRequest(request, context), queue, std::move(completion));
}

}  // namespace cofferix
