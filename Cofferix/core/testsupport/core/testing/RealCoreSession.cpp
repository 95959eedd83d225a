/*
 * Builds a core, its counting wrapper, a client and the token delegate, then waits on the main
 * loop until the account session is created or fails; close() ends the core's session.
 */
#include "core/testing/RealCoreSession.h"

#include "core/CXCxcoreInterfaceAdapter.h"
#include "dispatch/testing/MainLoop.h"

namespace coretest {

RealCoreSession RealCoreSession::open() {
    auto real = cofferix::CXCxcoreInterfaceAdapter::make();
    if (!real) {
        return {};
    }
    real->destroy();  // whatever an earlier case left
    RealCoreSession session;
    session.core = std::make_shared<CountingCore>(std::move(real));
    session.client = std::make_shared<cofferix::CXCoreClient>(session.core);
    session.delegate = EmulatorTokenDelegate::make(session.client);
    session.client->setTokenRenewDelegate(session.delegate);
    bool done = false;
    bool created = false;
    const auto subscription = session.client->createAccountSession().subscribe(
        {}, [&](rx::Error) { done = true; },
        [&] {
            created = true;
            done = true;
        });
    // `done` ends the wait on success and on error alike, so `created` is needed to tell them
    // apart; failure destroys the core before null members are returned.
    if (!dispatch::testing::runMainUntil([&] { return done; }) || !created) {
        session.core->destroy();
        return {};
    }
    return session;
}

void RealCoreSession::close() const {
    if (core) {
        core->destroy();
    }
}

}  // namespace coretest
