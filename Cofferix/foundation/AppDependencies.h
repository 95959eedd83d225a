#pragma once

#include "foundation/DependencyResolver.h"

namespace cofferix {

// The resolver of the program, over one set.
class AppDependencies final : public DependencyResolver {
public:
    AppDependencies() = default;

    // Created on first use (thread-safe) and kept for the whole process.
    static DependencyResolver& shared();

    void registerDependencies(const Registration& registration) override;

protected:
    DependencySet& dependencySet() override { return m_dependencySet; }

private:
    DependencySet m_dependencySet;
};

// The module-wide handle the program entry and every Injected member use: the same object as
// AppDependencies::shared().
DependencyResolver& dependencyResolver();

}  // namespace cofferix
