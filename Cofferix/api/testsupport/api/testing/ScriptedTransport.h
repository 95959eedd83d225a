#pragma once

#include <QByteArray>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/APIRequestExecutor.h"

namespace apitest {

// The transport under the request service in place of the HTTP session, answering when the case
// says: for the cases that run under ThreadSanitizer, which cannot follow the session's hand-overs
// between Qt's threads (Qt is built without it). Safe from any thread.
class ScriptedTransport final : public cofferix::APIRequestExecutorProtocol {
public:
    // Keeps the request waiting for answer().
    std::shared_ptr<cofferix::APIRequestCancallable> start(
        const cofferix::ApiRequestable& request, const cofferix::RequestOptions& options,
        dispatch::Queue& queue, std::function<void(cofferix::NetworkResponse)> completion) override;

    // The paths of the requests started so far, in order.
    std::vector<std::string> paths() const;
    // Answers every waiting request of the path with the status and body, each on its queue, unless
    // it was cancelled; returns how many it answered.
    std::size_t answer(const std::string& path, int status, const QByteArray& body);

private:
    class Waiting;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::vector<std::shared_ptr<Waiting>> m_waiting;
};

}  // namespace apitest
