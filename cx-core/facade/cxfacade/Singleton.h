#pragma once

#include <memory>
#include <mutex>

namespace cxutil {

// The one instance of T in the process, created at first use by T itself under m_mutex. Both
// statics live from static initialisation until the library is unloaded.
template <typename T>
class Singleton {
public:
    virtual ~Singleton() = default;

protected:
    inline static std::mutex m_mutex;
    inline static std::shared_ptr<T> m_singleton;
};

}  // namespace cxutil
