#pragma once

#include <memory>

#include "core/CXCoreClientProtocol.h"

namespace cofferix {

// Opens the core's account session.
class CXCoreAccountService {
public:
    explicit CXCoreAccountService(std::shared_ptr<CXCoreClientProtocol> client)
        : m_client(std::move(client)) {}
    rx::Observable<rx::Unit> createAccountSession() { return m_client->createAccountSession(); }

private:
    const std::shared_ptr<CXCoreClientProtocol> m_client;
};

// Ends the core's account session (sign-out, lock).
class CXCoreDestroyService {
public:
    explicit CXCoreDestroyService(std::shared_ptr<CXCoreClientProtocol> client)
        : m_client(std::move(client)) {}
    rx::Observable<rx::Unit> destroySession() { return m_client->destroy(); }

private:
    const std::shared_ptr<CXCoreClientProtocol> m_client;
};

// Creates a locker in the core from its name, id and fresh keys.
class CXCoreCreateLockerService {
public:
    explicit CXCoreCreateLockerService(std::shared_ptr<CXCoreClientProtocol> client)
        : m_client(std::move(client)) {}
    rx::Observable<CXLockerCreateRes> createLocker(LockerCreateProperties properties) {
        return m_client->lockerCreateFromProperties(std::move(properties));
    }

private:
    const std::shared_ptr<CXCoreClientProtocol> m_client;
};

}  // namespace cofferix
