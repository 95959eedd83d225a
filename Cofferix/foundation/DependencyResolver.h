#pragma once

#include <QtGlobal>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "foundation/DependencySet.h"

namespace cofferix {

// The routine that creates every service and stores it, in its fixed order.
using Registration = std::function<void(DependencySet&)>;

// Finds the one instance of a service. A lookup of a name that has no entry stops the process
// with a message naming it: a service asked for before it is registered is a wiring fault, and a
// silent stop would leave nothing to go on.
class DependencyResolver {
public:
    virtual ~DependencyResolver() = default;

    // Runs `registration` over the set once, on the GUI thread before the main loop, and seals
    // the set when it returns.
    virtual void registerDependencies(const Registration& registration) = 0;

    template <class T>
    std::shared_ptr<T> resolve(std::type_identity<T>) {
        return resolve<T>();
    }
    template <class T>
    std::shared_ptr<T> resolve() {
        return dependencySet().template require<T>();
    }
    // For a service whose area may not be in the program yet: null when none is registered.
    template <class T>
    std::shared_ptr<T> resolveIfRegistered() {
        return dependencySet().template resolve<T>();
    }

protected:
    virtual DependencySet& dependencySet() = 0;
};

}  // namespace cofferix
