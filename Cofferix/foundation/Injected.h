#pragma once

#include <memory>

#include "foundation/AppDependencies.h"

namespace cofferix {

// A member that takes its service from the dependency set when its owner is built, member after
// member in declaration order, and never again. Building the owner before the service is
// registered stops the process (see DependencyResolver).
template <class T>
class Injected {
public:
    Injected() : m_dependency(dependencyResolver().resolve<T>()) {}

    T& operator*() const { return *m_dependency; }
    T* operator->() const { return m_dependency.get(); }
    const std::shared_ptr<T>& get() const { return m_dependency; }

private:
    std::shared_ptr<T> m_dependency;
};

}  // namespace cofferix
