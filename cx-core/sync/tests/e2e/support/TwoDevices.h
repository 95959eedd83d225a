#pragma once

#include <gtest/gtest.h>

#include "support/Device.h"

namespace e2e {

// One owner with a fresh cloud locker, mounted on two devices of the owner's account.
class TwoDevices : public testing::Test {
protected:
    VaultsUser m_owner;
    cxuuid::LockerID m_locker = createCloudLocker(m_owner);
    Device m_laptop{m_owner, m_locker};
    Device m_desktop{m_owner, m_locker};
};

}  // namespace e2e
