/*
 * Test streams are recorded as plain strings, so a whole run can be compared with one expected
 * list. A mutex guards the list, which lets events arrive on another thread than the one that
 * reads them.
 */
#pragma once

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "rx/Observable.h"

// Writes a subscription's events as text: the value, "error:<what>" or "completed".
template <class T>
class Recorder {
public:
    rx::Disposable subscribe(const rx::Observable<T>& stream) {
        // The handlers capture this, so the recorder must outlive the subscription or its last
        // event.
        return stream.subscribe([this](const T& v) { add(text(v)); },
                                [this](rx::Error e) {
                                    const auto error = rx::errorAs<std::runtime_error>(e);
                                    // An error that is not a runtime_error is recorded as
                                    // "error:?".
                                    add("error:" + std::string(error ? error->what() : "?"));
                                },
                                [this] { add("completed"); });
    }

    std::vector<std::string> events() const {
        std::lock_guard lock(m_mutex);
        // Returns a copy, which later events cannot change.
        return m_events;
    }

private:
    static std::string text(const T& v) {
        if constexpr (std::is_same_v<T, std::string>) {
            return v;
        } else if constexpr (std::is_same_v<T, rx::Unit>) {
            return "unit";
        } else {
            return std::to_string(v);
        }
    }

    void add(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

inline rx::Error failure(const char* what) {
    return std::make_exception_ptr(std::runtime_error(what));
}

using Events = std::vector<std::string>;
