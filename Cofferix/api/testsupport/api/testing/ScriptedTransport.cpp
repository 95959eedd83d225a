/*
 * Holds each started request in a list until the test answers its path, then delivers the response
 * on the queue the request came with. One mutex guards the paths and the waiting list, while
 * cancellation is an atomic flag on the request itself.
 */
#include "api/testing/ScriptedTransport.h"

#include <atomic>

#include "dispatch/Queue.h"

namespace apitest {

// One started request, shared by the caller, who may cancel it, and the waiting list. The queue is
// kept by reference and has to outlive it.
class ScriptedTransport::Waiting final : public cofferix::APIRequestCancallable {
public:
    Waiting(std::string path, dispatch::Queue& queue,
            std::function<void(cofferix::NetworkResponse)> completion)
        : m_path(std::move(path)), m_queue(queue), m_completion(std::move(completion)) {}

    void cancel() override { m_cancelled = true; }
    const std::string& path() const { return m_path; }
    dispatch::Queue& queue() const { return m_queue; }
    bool cancelled() const { return m_cancelled; }
    void complete(cofferix::NetworkResponse response) const { m_completion(std::move(response)); }

private:
    const std::string m_path;
    dispatch::Queue& m_queue;
    const std::function<void(cofferix::NetworkResponse)> m_completion;
    std::atomic<bool> m_cancelled = false;
};

std::shared_ptr<cofferix::APIRequestCancallable> ScriptedTransport::start(
    const cofferix::ApiRequestable& request, const cofferix::RequestOptions&,
    dispatch::Queue& queue, std::function<void(cofferix::NetworkResponse)> completion) {
    auto waiting = std::make_shared<Waiting>(request.path(), queue, std::move(completion));
    // Both lists change under one lock, so a path seen through paths() can already be answered.
    std::lock_guard lock(m_mutex);
    m_paths.push_back(request.path());
    m_waiting.push_back(waiting);
    return waiting;
}

std::vector<std::string> ScriptedTransport::paths() const {
    std::lock_guard lock(m_mutex);
    return m_paths;
}

std::size_t ScriptedTransport::answer(const std::string& path, int status, const QByteArray& body) {
    std::vector<std::shared_ptr<Waiting>> answered;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_waiting, [&](const std::shared_ptr<Waiting>& waiting) {
            // A cancelled request stays in the list and is not counted.
            if (waiting->path() != path || waiting->cancelled()) {
                return false;
            }
            answered.push_back(waiting);
            return true;
        });
    }
    // The mutex is free again here, so a completion can start another request.
    for (const auto& waiting : answered) {
        cofferix::NetworkResponse response;
        response.status = status;
        response.body = body;
        waiting->queue().async([waiting, response = std::move(response)]() mutable {
            // A cancel may arrive after queueing; the request was counted but its completion is
            // then not called.
            if (!waiting->cancelled()) {
                waiting->complete(std::move(response));
            }
        });
    }
    return answered.size();
}

}  // namespace apitest
