#pragma once

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "api/testing/RecordingDoubles.h"
#include "rx/Observable.h"
#include "storage/settings/PersistentStorage.h"

namespace listtest {

// A real settings file in a folder of the case's own; reopen() reads it as a new start would.
class ListSettings {
public:
    ListSettings() { reopen(); }
    void reopen() {
        m_storage = std::make_shared<cofferix::PersistentStorage>(
            cofferix::SettingsFile(m_folder.path(), m_log.logger()), m_log.logger());
    }
    const std::shared_ptr<cofferix::PersistentStorage>& storage() const { return m_storage; }

private:
    QTemporaryDir m_folder;
    apitest::LogCapture m_log;
    std::shared_ptr<cofferix::PersistentStorage> m_storage;
};

// The one value of a stream that ends within its subscription, or none after a failure.
template <class T>
std::optional<T> onlyValue(const rx::Observable<T>& stream) {
    std::vector<T> values;
    bool ended = false;
    stream.subscribe([&](const T& value) { values.push_back(value); },
                     [&](rx::Error) { ended = true; }, [&] { ended = true; });
    if (!ended || values.size() != 1) {
        return std::nullopt;
    }
    return values.front();
}

}  // namespace listtest
