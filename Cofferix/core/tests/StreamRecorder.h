#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "core/CXCoreError.h"
#include "dispatch/testing/MainLoop.h"
#include "rx/Observable.h"

namespace cofferix {
inline void PrintTo(const CXCoreError& error, std::ostream* out) {
    *out << error.what();
}
}  // namespace cofferix

namespace coretest {

// Subscribes to a stream and keeps what it delivers; the waits run the main loop (GUI thread).
template <class T>
class StreamRecorder {
public:
    explicit StreamRecorder(const rx::Observable<T>& stream) {
        auto state = m_state;
        m_subscription = stream.subscribe(
            [state](const T& value) {
                std::lock_guard lock(state->mutex);
                state->values.push_back(value);
            },
            [state](rx::Error error) {
                std::lock_guard lock(state->mutex);
                state->error = error;
                state->ended = true;
            },
            [state] {
                std::lock_guard lock(state->mutex);
                state->completed = true;
                state->ended = true;
            });
    }

    // A stream that never ends (a delete, a reconcile) lives until it is disposed.
    ~StreamRecorder() { m_subscription.dispose(); }
    StreamRecorder(const StreamRecorder&) = delete;
    StreamRecorder& operator=(const StreamRecorder&) = delete;

    [[nodiscard]] bool waitEnd() {
        return dispatch::testing::runMainUntil([this] { return ended(); });
    }
    [[nodiscard]] bool waitValues(std::size_t count) {
        return dispatch::testing::runMainUntil([this, count] { return values().size() >= count; });
    }

    bool ended() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->ended;
    }
    bool completed() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->completed;
    }
    std::vector<T> values() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->values;
    }
    std::optional<rx::Error> error() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->error;
    }
    // The error as a core error; none for no error or another kind.
    std::optional<cofferix::CXCoreError> coreError() const {
        const auto e = error();
        return e ? rx::errorAs<cofferix::CXCoreError>(*e) : std::nullopt;
    }
    const rx::Disposable& subscription() const { return m_subscription; }

private:
    struct State {
        mutable std::mutex mutex;
        std::vector<T> values;
        std::optional<rx::Error> error;
        bool completed = false;
        bool ended = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    rx::Disposable m_subscription;
};

// The stream's one value after it completed, failing the test otherwise.
template <class T>
std::optional<T> onlyValue(const rx::Observable<T>& stream) {
    StreamRecorder<T> recorder(stream);
    EXPECT_TRUE(recorder.waitEnd());
    EXPECT_TRUE(recorder.completed()) << (recorder.coreError() ? recorder.coreError()->what() : "");
    const auto values = recorder.values();
    EXPECT_EQ(values.size(), 1u);
    return values.empty() ? std::nullopt : std::optional<T>(values.front());
}

// The core error the stream failed with, failing the test otherwise.
template <class T>
std::optional<cofferix::CXCoreError> failure(const rx::Observable<T>& stream) {
    StreamRecorder<T> recorder(stream);
    EXPECT_TRUE(recorder.waitEnd());
    EXPECT_FALSE(recorder.completed());
    const auto error = recorder.coreError();
    EXPECT_TRUE(error.has_value());
    return error;
}

inline cofferix::CXCoreError executionError(cofferix::CXCoreErrorType type, const char* message) {
    return cofferix::CXCoreError::executionError({type, QString::fromUtf8(message)});
}

}  // namespace coretest
