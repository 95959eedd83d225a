#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records/LockerItemKey.h"
#include "api/records/LockerKey.h"
#include "api/records/OrganizationItemKey.h"
#include "api/records/PendingShare.h"
#include "api/records/RecordForm.h"

namespace cofferix {
// The decrypted value of a folder item; the lockers area defines it.
struct FolderItemValue;
}  // namespace cofferix

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

// One identity item of the account service (a locker is an item of type "folder").
// LockerItem is the strict form of the items response; NoShareLockerItem the lenient form of the
// share recipient list, whose three dates are never read (any value there is skipped) and are
// written in the service date form when set.
template <typename Form>
struct BasicLockerItem {
    using Date = typename Form::Date;
    static constexpr std::string_view kTypeName = Form::kItemTypeName;

    std::string id;
    std::string value;
    std::string encryptedValueKey;
    std::string type;
    std::string publicKey;
    std::string valueSignature;
    std::string editorSignature;
    std::string dekInfo;
    std::string version;
    std::string valueVersion;
    BasicLockerItemKey<Form> itemKey;
    std::optional<std::vector<BasicLockerKey<Form>>> keys;
    std::optional<std::vector<BasicPendingShare<Form>>> pendingShares;
    std::optional<Date> updatedAt;
    std::optional<Date> deletedAt;
    std::optional<Date> lastUsedAt;
    std::optional<std::string> itemDeletedAt;
    std::optional<std::string> secret;
    std::optional<std::string> encryptedSecretKey;
    std::optional<std::string> secretPublicKey;
    std::optional<std::string> secretSignature;
    std::optional<std::string> secretEditorSignature;
    std::optional<std::string> valueSecretSignature;
    std::optional<std::string> secretVersion;
    std::optional<std::string> organizationKeyId;
    std::optional<std::string> organizationEncryptedItemPrivateKey;
    std::optional<std::string> organizationEncryptedSecretPrivateKey;
    std::optional<std::string> organizationItemSignature;
    std::optional<std::string> organizationSecretSignature;
    // Set by the application once it has decrypted a folder item; never read or written as JSON.
    std::shared_ptr<cofferix::FolderItemValue> folderItemValue;
    std::optional<BasicOrganizationItemKey<Form>> organizationItemKey;

    static BasicLockerItem read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;

    // From the current user's own entry only, never from `keys`.
    bool isOwner() const requires(!Form::kLenient) { return hasAcl(LockerItemAcls::owner); }
    bool isReadOnly() const requires(!Form::kLenient) { return hasAcl(LockerItemAcls::readonly); }

private:
    bool hasAcl(LockerItemAcls acl) const requires(!Form::kLenient) {
        return itemKey.itemAcls &&
               std::ranges::find(*itemKey.itemAcls, acl) != itemKey.itemAcls->end();
    }
};

using LockerItem = BasicLockerItem<StrictForm>;
using NoShareLockerItem = BasicLockerItem<LenientForm>;

}  // namespace api
