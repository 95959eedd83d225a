/*
 * Holds the single resolver of the process and runs the registration over its set, sealing the set
 * once the registration returns.
 */
#include "foundation/AppDependencies.h"

namespace cofferix {

DependencyResolver& AppDependencies::shared() {
    static AppDependencies instance;
    return instance;
}

void AppDependencies::registerDependencies(const Registration& registration) {
    registration(m_dependencySet);
    m_dependencySet.seal();
}

DependencyResolver& dependencyResolver() {
    // Binding the reference once keeps both entry points on one object.
    static DependencyResolver& handle = AppDependencies::shared();
    return handle;
}

}  // namespace cofferix
