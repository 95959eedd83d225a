/*
 * Gives the locker and quota records their description texts. The three keys in the locker
 * properties are written through secret(), so only their sizes reach the text; an enclosing record
 * prints a nested one by calling its description(), so this also holds wherever the properties are
 * embedded. Records with an error put it last, after the data.
 */
#include "cxinterface/CXLockerRecords.h"

#include "Description.h"

// An empty key reads as volumeKey:0 and a 32-byte one as volumeKey:32.
std::string CXLockerProperties::description() const {
    return cxinterface::Description("CXLockerProperties", this)
        .field("name", name)
        .field("itemId", itemId)
        .field("version", version)
        .field("remoteLocker", remoteLocker)
        .field("deleted", deleted)
        .secret("containerEncryptionSecretKey", containerEncryptionSecretKey)
        .secret("containerSingingSecretKey", containerSingingSecretKey)
        .secret("volumeKey", volumeKey)
        .field("cryptoVersion", cryptoVersion)
        .text();
}

std::string CXLockerInfo::description() const {
    return cxinterface::Description("CXLockerInfo", this)
        .field("properties", properties)
        .field("vaultsItem", vaultsItem)
        .field("role", role)
        .text();
}

std::string CXLockersList::description() const {
    return cxinterface::Description("CXLockersList", this)
        .field("lockers", lockers)
        .field("error", error)
        .text();
}

std::string CXLockerCreateRes::description() const {
    return cxinterface::Description("CXLockerCreateRes", this)
        .field("locker", locker)
        .field("error", error)
        .text();
}

std::string CXLockersRemoteRes::description() const {
    return cxinterface::Description("CXLockersRemoteRes", this)
        .field("lockerId", lockerId)
        .field("remote", remote)
        .field("error", error)
        .text();
}

std::string CXLockersRemoteResList::description() const {
    return cxinterface::Description("CXLockersRemoteResList", this)
        .field("lockers", lockers)
        .field("error", error)
        .text();
}

// The three byte counts are printed as stored; nothing here checks that used and free add up to
// the total.
std::string CXUserQuotas::description() const {
    return cxinterface::Description("CXUserQuotas", this)
        .field("freeBytes", freeBytes)
        .field("usedBytes", usedBytes)
        .field("totalBytes", totalBytes)
        .field("error", error)
        .text();
}
