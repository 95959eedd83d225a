#pragma once

#include <map>
#include <memory>
#include <string_view>

#include "cxcs/CloudStorageApi.h"
#include "cxuuid/Uuid.h"
#include "vaults/VaultsApi.h"

// The user's lockers in the vaults service: removal, renaming and the listing. None touches a
// locker folder on disk. Each blocks on its requests, one after another, and undoes nothing when
// a request fails. Errors: CxCoreException as documented, and the vaults and cloud-storage
// clients' own errors unchanged (among them 2002 "Locker with id: {} not found").
namespace cxcore {

class Account;

// Owner only (2036). Marks the locker item deleted unless it already is, deletes a cloud
// locker's tree item and all its stored objects, then the locker item. A removal that failed
// half-way resumes after the mark when repeated.
void removeLocker(const std::shared_ptr<Account>& account, const cxuuid::LockerID& lockerId,
                  const std::shared_ptr<vaults_v2::VaultsApi>& vaults,
                  const std::shared_ptr<cxcs::CloudStorageApi>& cloudStorage);

// Owner or user (2036 for a read-only member), a non-empty name (1007); the same name again
// writes nothing.
void renameLocker(std::string_view newName, const std::shared_ptr<Account>& account,
                  const cxuuid::LockerID& lockerId,
                  const std::shared_ptr<vaults_v2::VaultsApi>& vaults);

// Every locker folder item the user can open, by locker id (the first item of an id wins),
// lockers marked for deletion included. The organisation's root folder is left out, and so is
// an item whose value lacks one of a current locker's keys (a kind of locker not supported);
// any other failure fails the whole listing.
std::map<cxuuid::LockerID, vaults_v2::VaultsLockerData> fetchLockers(
    const std::shared_ptr<Account>& account, const std::shared_ptr<vaults_v2::VaultsApi>& vaults);

}  // namespace cxcore
