/*
 * Checks locker properties and keeps one copy of opened locker data, from which the LockerV3
 * getters answer. The constructor applies the three checks to that copy, and LockerFactory calls
 * the same functions before it sends a request, so both refuse by the same rules. Of the methods
 * here, only markForDeletion changes the data afterwards.
 */
#include "cxlockers/LockerV3.h"

#include <fmt/format.h>

#include "cxexception/CxCoreException.h"
#include "cxlockers/LockerChecks.h"
#include "cxlog/Log.h"

namespace cxcore {

namespace lockers {

namespace {
constexpr cxutil::Version kSupportedVersion{3, 0, 0};
}

void requireSupportedVersion(const vaults_v2::VaultsLockerProperties& properties) {
    if (properties.remote && properties.configVersion != kSupportedVersion) {
        throw CxCoreException(
            CxCoreException::LockerVersionNotSupported,
            fmt::format("Locker {} version {} is not supported. Supported locker version: {}",
                        properties.lockerId.toString(), properties.configVersion.toString(),
                        kSupportedVersion.toString()));
    }
}

void requireName(const vaults_v2::VaultsLockerProperties& properties) {
    if (!properties.name || properties.name->empty()) {
        throw CxCoreException(
            CxCoreException::MissingLockerName,
            fmt::format("Cannot create locker {} without name", properties.lockerId.toString()));
    }
}

void requireNotMarkedForDeletion(const vaults_v2::VaultsLockerProperties& properties) {
    if (properties.markedForDeletion) {
        throw CxCoreException(CxCoreException::LockerMarkedAsDeletedWhenCreated,
                              fmt::format("Locker {} marked for deletion during creation",
                                          properties.lockerId.toString()));
    }
}

}  // namespace lockers

// The parameter is moved from before the body runs, so the checks must read m_data and not data. A
// check that throws leaves no object behind.
LockerV3::LockerV3(vaults_v2::VaultsLockerData data) : m_data(std::move(data)) {
    lockers::requireName(m_data.properties);
    lockers::requireSupportedVersion(m_data.properties);
    lockers::requireNotMarkedForDeletion(m_data.properties);
}

std::string LockerV3::getName() const {
    // The constructor has already refused a missing name; this test keeps the dereference below
    // from touching an empty optional.
    if (!m_data.properties.name) {
        throw CxCoreException(CxCoreException::MissingLockerName, "V3 lockers must have name");
    }
    return *m_data.properties.name;
}

cxutil::Version LockerV3::getVersion() const {
    return m_data.properties.configVersion;
}

cxuuid::LockerID LockerV3::getId() const {
    return m_data.properties.lockerId;
}

// The reference points into this object: it is valid only while the locker lives, and it shows a
// later markForDeletion.
const vaults_v2::VaultsLockerProperties& LockerV3::getProperties() const {
    return m_data.properties;
}

const vaults_v2::VaultsItem& LockerV3::getLockerItem() const {
    return m_data.item;
}

ShareRole LockerV3::getShareRole() const {
    return m_data.role;
}

bool LockerV3::isMarkedForDeletion() const {
    return m_data.properties.markedForDeletion;
}

// The mark goes one way, as no method clears it. Data copied out of a marked locker can no longer
// build another LockerV3, because the constructor refuses it.
void LockerV3::markForDeletion() {
    if (m_data.properties.markedForDeletion) {
        return;
    }
    cxlog::log(cxlog::Level::debug, "lockerv3", "Mark locker '{}' for deletion",
               m_data.properties.debugName());
    m_data.properties.markedForDeletion = true;
}

}  // namespace cxcore
