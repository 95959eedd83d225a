/*
 * Talks to the items endpoint of the vaults service: it lists, creates, updates and deletes
 * lockers (folder items) and their trees (items of type item), and joins a locker with its tree.
 * Reads go through fetchListing, which gathers the pages, and readListing, which decodes them item
 * by item; writes build a payload and go through send. A tree has no keys of its own here: it is
 * created and updated with those of its locker item, which the caller must be able to access. What
 * a resolve has read is recorded in the account's itemVersions, while a plain listing is only
 * checked against it.
 */
#include "vaults/VaultsApi.h"

#include <fmt/format.h>

#include <iterator>
#include <span>
#include <string>

#include "account/Account.h"
#include "cxcrypto/Helper.h"
#include "cxexception/CxCoreException.h"
#include "cxjson/Json.h"
#include "cxjson/Keys.h"
#include "cxjson/Writer.h"
#include "cxlog/Log.h"
#include "tree/TreeMetadata.h"
#include "vaults/ServiceUrls.h"
#include "zkapi/internal/Signatures.h"
#include "zkapi/item/ItemKeys.h"
#include "zkapi/item/ItemRequests.h"
#include "zkapi/payload/Payload.h"

namespace cxcore::vaults_v2 {

namespace keys = cxjson::keys::item;
namespace payload = zkapi::vaults_v2::payload;
namespace zitem = zkapi::vaults_v2::item;
using cxnet::http::RequestType;

namespace {

constexpr std::string_view kLog = "vaultsapi";

std::string b64(std::span<const std::byte> bytes) {
    return cxcrypto::helper::toBase64(bytes);
}

// Takes key and signature types, which have a span(); byte vectors and spans have none and go to
// the overload above, which this one also ends in.
template <typename Key>
requires requires(const Key& key) {
    key.span();
}
std::string b64(const Key& key) {
    return b64(std::as_bytes(key.span()));
}

// Copies the text's bytes into the vector, since the text itself ends with this function.
std::vector<std::byte> compactBytes(const nlohmann::json& json) {
    const auto text = cxjson::toCompactString(json);
    const auto* data = reinterpret_cast<const std::byte*>(text.data());
    return {data, data + text.size()};
}

// The unqualified call picks the to_json that belongs to the record's own type.
template <typename Record>
nlohmann::json toJson(const Record& record) {
    nlohmann::json json;
    to_json(json, record);
    return json;
}

// The key counts only if it was issued to the account's current identity key. The reference
// returned points into `item`, so the item must outlive its use.
const ItemKey& requireAccess(const Account& account, const VaultsItem& item) {
    if (!item.itemKey || item.itemKey->identityKeyId != account.getIdentityKeyId()) {
        throw CxCoreException(CxCoreException::LockerAccessNotAllowed,
                              "You don't have access to this VaultsV2 item");
    }
    return *item.itemKey;
}

// The new value version that an update answer lists for the item.
std::string newValueVersion(const cxnet::http::Response& response, const cxuuid::Uuid& itemId) {
    const auto body = cxjson::parseResponse(response.body, false);
    const auto versions = cxjson::getArray(body, keys::kItemVersionsKey);
    std::optional<std::string> found;
    for (const auto& version : versions) {
        const auto id =
            cxuuid::fromString(cxjson::getValue<std::string>(version, keys::kItemIdKey));
        // Read only for its check: an entry without a secret version makes the whole answer fail,
        // even if it is for another item.
        cxjson::getValue<std::string>(version, keys::kSecretVersionKey);
        auto value = cxjson::getValue<std::string>(version, keys::kValueVersionKey);
        // The first entry for the item wins, but the loop goes on so that the entries after it are
        // checked too.
        if (!found && id == itemId) {
            found = std::move(value);
        }
    }
    // An answer that leaves the item out is an error: without the new version the caller could not
    // label its next update.
    if (!found) {
        throw cxjson::CxJsonException(cxjson::keys::errorCodeForKey(keys::kValueVersionKey),
                                      fmt::format("{} field is missing", keys::kValueVersionKey));
    }
    return *found;
}

[[noreturn]] void throwInvalidListing(const std::string& what) {
    throw CxCoreException(CxCoreException::InvalidResponseCode,
                          fmt::format("Invalid items listing: {}", what));
}

// One item that cannot be read is left out (and named in the log), so that one bad item does
// not hide every other locker of the user.
// Each item moves into a list of its own: a tree item's value is as large as the whole tree.
// `valueTexts`, when given, receives beside each read item of type item the "value" text it
// was listed with, and an empty text beside any other.
VaultsPagedItems readListing(nlohmann::json& all, std::vector<std::string>* valueTexts = nullptr) {
    VaultsPagedItems items;
    for (std::size_t i = 0; i < all.size(); ++i) {
        VaultsPagedItems one;
        auto single = nlohmann::json::array();
        // Moving empties the element in `all`, so a listing can be read only once.
        single.push_back(std::move(all[i]));
        const auto& element = single.front();
        try {
            from_json(single, one);
        } catch (const std::exception& e) {
            // The element may be no object at all, or have an id that is not a text; the log line
            // must cope with both, as this is the path for malformed items.
            const auto id = element.is_object() ? element.find(keys::kItemIdKey) : element.end();
            cxlog::log(cxlog::Level::warning, kLog, "Skipped listed item {} ({}): {}", i,
                       id != element.end() && id->is_string() ? id->get<std::string>()
                                                              : std::string("no id"),
                       e.what());
            continue;
        }
        if (valueTexts != nullptr) {
            // The item was read, so its value is a text.
            const auto value = single.front().find(keys::kValueKey);
            // One text is pushed for each item appended to items.items, so both lists share their
            // indexes; resolveVaultsV2Pair finds the tree's text by that. Deleted items and
            // skipped ones get none.
            for (const auto& item : one.items) {
                valueTexts->push_back(item.type == zkapi::item_type::item &&
                                              value != single.front().end() && value->is_string()
                                          ? std::move(value->get_ref<std::string&>())
                                          : std::string());
            }
        }
        std::move(one.items.begin(), one.items.end(), std::back_inserter(items.items));
        std::move(one.deletedItems.begin(), one.deletedItems.end(),
                  std::back_inserter(items.deletedItems));
    }
    return items;
}

// Tells whether the item is the tree of the given locker. Either the caller's own key names the
// locker as its folder, or some key does that its holder shared with itself, whoever that holder
// is.
bool isOwnTreeItem(const VaultsItem& item, const cxuuid::Uuid& identityKeyId,
                   const cxuuid::Uuid& lockerId) {
    if (item.itemKey && item.itemKey->identityKeyId == identityKeyId &&
        item.itemKey->folderId == lockerId) {
        return true;
    }
    for (const auto& key : item.keys) {
        if (key.sharerIdentityKeyId == key.identityKeyId && key.folderId == lockerId) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Without arguments the object points at staging and carries no auth data.
VaultsApi::VaultsApi() : BaseAPI(std::string(kVaultsStagingUrl)) {}

VaultsApi::VaultsApi(cxnet::http::AuthData auth, std::string baseUrl)
    : BaseAPI(std::move(baseUrl), std::move(auth)) {}

// Only `production` selects the production address; every other environment value ends at staging.
VaultsApi::VaultsApi(cxnet::http::AuthData auth, cxcore::BackendEnvironmentType environment)
    : BaseAPI(std::string(environment == cxcore::BackendEnvironmentType::production
                              ? kVaultsProdUrl
                              : kVaultsStagingUrl),
              std::move(auth)) {}

VaultsApi::~VaultsApi() = default;

namespace {

// The body goes into the message through describeBody, not as it came.
[[noreturn]] void throwInvalidJson(const std::string& body) {
    throw CxCoreException(
        CxCoreException::InvalidJsonString,
        fmt::format("Response contains invalid JSON string: {}", cxjson::describeBody(body)));
}

// Every call of this class uses the same path; the request type and the body tell them apart, and
// a Get has a body too.
cxnet::client::payload itemsRequest(RequestType type, std::string body) {
    cxnet::client::payload request;
    request.authRequested = true;
    request.requestType = type;
    request.uri = "/" + std::string(payload::kItemsPath);
    request.body = std::move(body);
    return request;
}

}  // namespace

// Adds a syntax check to the base class's handling, which runs first so that its errors come
// before a complaint about the body. A missing or empty body passes, as not every answer has to
// carry one.
void VaultsApi::handleResponse(const cxnet::client::payload& request,
                               const cxnet::http::Response& response) const {
    BaseAPI::handleResponse(request, response);
    // accept only tests the syntax and builds no document; whoever needs the content parses it
    // afterwards.
    if (response.body && !response.body->empty() && !nlohmann::json::accept(*response.body)) {
        throwInvalidJson(*response.body);
    }
}

// For calls whose answer is ignored or parsed later by the caller. The response is returned only
// once handleResponse has let it pass.
cxnet::http::Response VaultsApi::send(RequestType type, std::string body) const {
    const auto request = itemsRequest(type, std::move(body));
    auto response = sendRequest(request, {}, nullptr, 0, false);
    handleResponse(request, response);
    return response;
}

// Like send, but hands back the parsed body, and so treats an empty one as an error.
nlohmann::json VaultsApi::sendForBody(RequestType type, std::string body) const {
    const auto request = itemsRequest(type, std::move(body));
    auto response = sendRequest(request, {}, nullptr, 0, false);
    // The base version is called on purpose: the override would run through the whole body once
    // for its syntax, and tryParse below would do it again.
    BaseAPI::handleResponse(request, response);
    if (!response.body || response.body->empty()) {
        return cxjson::parseResponse(response.body, true);  // raises 1001 or 1002
    }
    auto parsed = cxjson::tryParse(*response.body);
    if (!parsed) {
        throwInvalidJson(*response.body);
    }
    return std::move(*parsed);
}

// Lists the items of the given types without recording anything: wouldAccept leaves the accepted
// versions as they are, so calling this any number of times has no effect on later checks.
VaultsPagedItems VaultsApi::fetchPagedItems(const std::shared_ptr<Account>& account,
                                            const std::vector<zkapi::item_type>& types,
                                            std::optional<bool> withSecrets) const {
    auto all = fetchListing(account, types, withSecrets);
    auto items = readListing(all);
    // An item older than what this session accepted of it is the service rolling it back: the
    // whole listing is refused rather than the item left out, which would read as removed.
    for (const auto& item : items.items) {
        // An item never accepted before passes, so this can refuse only items that the account
        // already has a record of.
        if (!account->itemVersions().wouldAccept(item.itemId, item.valueVersion,
                                                 item.valueSignature)) {
            cxlog::log(cxlog::Level::error, kLog, "Listed item {} is older than accepted before",
                       cxuuid::toString(item.itemId));
            zkapi::internal::throwSignatureInvalid();
        }
    }
    return items;
}

// Collects the raw items of all pages into one array, asking for page after page until the
// answered page reaches the page count. With 3 pages it asks for 1, 2 and 3 and stops, as 3 >= 3;
// a count of 0 stops after the first answer. An error on any page throws, so a partial listing is
// never returned.
nlohmann::json VaultsApi::fetchListing(const std::shared_ptr<Account>& account,
                                       const std::vector<zkapi::item_type>& types,
                                       std::optional<bool> withSecrets) const {
    cxlog::log(cxlog::Level::debug, kLog, "Fetch paged items");
    const auto identity = account->getIdentityData();
    auto all = nlohmann::json::array();
    std::uint32_t page = 1;
    // Each answer must advance the page and stay within kMaxItemPages: at most that many requests.
    while (true) {
        zitem::input_get_items input;
        input.type = types;
        input.with_secrets = withSecrets;
        input.page = page;
        // Parsed once, checked as send and parseResponse check it; the text goes with the
        // answer, and the items move out of the page, none copied.
        auto body =
            sendForBody(RequestType::Get, payload::make_get_items_payload(identity, input).body);
        // The count is read anew from each answer, so a listing that grows or shrinks in between
        // changes where the loop ends.
        const auto answered = cxjson::getValue<std::uint32_t>(body, keys::kPageKey);
        const auto pages = cxjson::getValue<std::uint32_t>(body, keys::kPagesKey);
        auto pageItems = cxjson::takeArray(body, keys::kItemsKey);
        if (answered < page) {
            // Asking for the answered page + 1 would fetch the same pages again, for ever.
            throwInvalidListing(
                fmt::format("page {} answered when page {} was asked for", answered, page));
        }
        if (pages > kMaxItemPages) {
            throwInvalidListing(fmt::format("more than {} pages", kMaxItemPages));
        }
        // `all` never holds more than kMaxListedItems, so the subtraction cannot wrap below zero;
        // adding the sizes up instead is not needed. With a limit of 100, say, and 90 held, a page
        // of 10 fits and one of 11 is refused before any of it is moved.
        if (pageItems.size() > kMaxListedItems - all.size()) {
            throwInvalidListing(fmt::format("more than {} items", kMaxListedItems));
        }
        for (auto& item : pageItems) {
            all.push_back(std::move(item));
        }
        if (answered >= pages) {
            break;
        }
        // Goes on from the page answered, not the one asked for. The sum cannot overflow: answered
        // is below pages here, and pages is at most kMaxItemPages.
        page = answered + 1;
    }
    return all;
}

// Creates the locker itself, with its properties as the value. The tree is a separate item, made
// by createTreeItem once the locker item is known.
void VaultsApi::createFolderItem(const std::shared_ptr<Account>& account,
                                 const cxuuid::LockerID& lockerId,
                                 const VaultsLockerProperties& properties) const {
    cxlog::log(cxlog::Level::debug, kLog, "Create folder item '{}'", lockerId.toString());
    const auto identity = account->getIdentityData();
    zitem::input_create_items input;
    // The client chooses the id: the item gets the locker's own, which is how resolveVaultsV2Pair
    // finds it again.
    input.item_id = lockerId.toString();
    input.value = compactBytes(toJson(properties));
    input.type = zkapi::item_type::folder;
    send(RequestType::Post, payload::make_create_item_payload(identity, input).body);
}

// Creates the tree as an item inside the locker's folder. It needs the locker item as the service
// lists it, since the keys are taken from there; no item id is sent.
void VaultsApi::createTreeItem(const std::shared_ptr<Account>& account,
                               const VaultsItem& lockerItem, const VaultsTree& tree) const {
    cxlog::log(cxlog::Level::debug, kLog, "Create tree item '{}'",
               cxuuid::toString(lockerItem.itemId));
    // Called before the payload is built, so without access nothing is sent.
    const auto& key = requireAccess(*account, lockerItem);
    const auto identity = account->getIdentityData();
    zitem::input_create_items_b64 input;
    input.value = compactBytes(toJson(tree));
    // The locker's public key, its encrypted private key and the signature are passed on as they
    // are, only turned into Base64. updateTreeItem relies on this when it updates the tree with
    // the locker's keys.
    input.public_key = b64(lockerItem.publicKey);
    input.encrypted_item_private_key = b64(key.encryptedItemPrivateKey);
    input.item_signature = b64(key.itemSignature);
    input.type = zkapi::item_type::item;
    input.folder_id = cxuuid::toString(lockerItem.itemId);
    // The three secret members are each sent only if the locker has them; the others stay unset.
    if (lockerItem.secretPublicKey) {
        input.secret_public_key = b64(*lockerItem.secretPublicKey);
    }
    if (key.encryptedSecretPrivateKey) {
        input.encrypted_secret_private_key = b64(*key.encryptedSecretPrivateKey);
    }
    if (key.secretSignature) {
        input.secret_signature = b64(*key.secretSignature);
    }
    send(RequestType::Post, payload::make_create_item_payload(identity, input).body);
}

// Deletes one item, be it locker or tree, using the key that the item itself carries; an item
// listed without a key for this identity is refused with LockerAccessNotAllowed.
void VaultsApi::deleteItem(const std::shared_ptr<Account>& account, const VaultsItem& item) const {
    cxlog::log(cxlog::Level::debug, kLog, "Delete item '{}'", cxuuid::toString(item.itemId));
    const auto& key = requireAccess(*account, item);
    const auto identity = account->getIdentityData();
    // Keys and signature are sent back in the encrypted form they were listed in; nothing is
    // decrypted here.
    const zitem::encrypted_item encrypted{cxuuid::toString(item.itemId), b64(item.publicKey),
                                          b64(key.encryptedItemPrivateKey), b64(key.itemSignature),
                                          b64(item.encryptedValueKey)};
    send(RequestType::Delete,
         payload::make_delete_item_payload(identity, encrypted, std::nullopt).body);
}

// Replaces the locker's properties and returns the new value version. The locker item serves both
// as the source of the keys and as the item updated.
std::string VaultsApi::updateLockerItem(const std::shared_ptr<Account>& account,
                                        const VaultsItem& lockerItem,
                                        const VaultsLockerProperties& properties) const {
    cxlog::log(cxlog::Level::debug, kLog, "Update locker item '{}'",
               cxuuid::toString(lockerItem.itemId));
    return putValue(account, lockerItem, lockerItem, compactBytes(toJson(properties)));
}

// Replaces the whole tree document and returns its new value version. The keys come from the
// locker item, while the id, the old value and the versions come from the tree item.
std::string VaultsApi::updateTreeItem(const std::shared_ptr<Account>& account,
                                      const cxcore::TreeMetadata& metadata) const {
    const auto& lockerItem = metadata.lockerItem();
    cxlog::log(cxlog::Level::debug, kLog, "Update tree item '{}'",
               cxuuid::toString(lockerItem.itemId));
    // The document is written straight into the request body: a large tree's text would
    // otherwise be held beside the body that carries it sealed.
    return putValue(account, lockerItem, metadata.treeItem(), {},
                    zitem::value_writer{metadata.vaultsTreeDocumentSize(),
                                        [&metadata](std::span<std::byte> place) {
                                            // `metadata` is held by reference, which is enough
                                            // because the request is built inside this same call.
                                            metadata.writeVaultsTreeDocument(place);
                                        }});
}

// Common end of both updates. The keys and the access check come from `keyedBy`, the previous
// state from `item`; the two differ for a tree. The new content is either `value` or, when
// `writeValue` is set, what that writes, with `value` left empty.
std::string VaultsApi::putValue(const std::shared_ptr<Account>& account, const VaultsItem& keyedBy,
                                const VaultsItem& item, std::vector<std::byte> value,
                                std::optional<zitem::value_writer> writeValue) const {
    const auto& key = requireAccess(*account, keyedBy);
    const auto identity = account->getIdentityData();
    // The order follows the members of input_update_items: id and key material first, then the old
    // value with its signature, the new value, the versions being replaced and the writer. Several
    // neighbours are texts, so swapped ones would still compile.
    zitem::input_update_items input{cxuuid::toString(item.itemId),
                                    b64(keyedBy.publicKey),
                                    b64(key.encryptedItemPrivateKey),
                                    b64(key.itemSignature),
                                    b64(item.encryptedValueKey),
                                    b64(item.value),
                                    b64(item.valueSignature),
                                    std::move(value),
                                    item.valueVersion,
                                    item.version.toString(),
                                    std::move(writeValue)};
    // The plain value goes once sealed: a large tree's text need not stay while the body is
    // written and sent.
    const auto response =
        send(RequestType::Put, payload::make_update_item_payload(identity, std::move(input)).body);
    // The id looked up is that of the item updated, not of the one that gave the keys.
    return newValueVersion(response, item.itemId);
}

// Reads a locker and, if it has one, its tree from a single listing. The locker must exist, or
// MissingLockerItem is raised; without a tree both treeItem and tree stay empty. Each of the two
// is accepted in itemVersions only after it was read, so a value that cannot be read leaves no
// record behind.
VaultsV2Pair VaultsApi::resolveVaultsV2Pair(const std::shared_ptr<Account>& account,
                                            const cxuuid::LockerID& lockerId) const {
    cxlog::log(cxlog::Level::debug, kLog, "Resolve Vaults V2 pair for locker '{}'",
               lockerId.toString());
    auto listing = fetchListing(account, {zkapi::item_type::folder, zkapi::item_type::item});
    std::vector<std::string> valueTexts;
    // valueTexts runs parallel to items.items, so neither may be reordered or filtered until the
    // tree's text is taken out.
    auto items = readListing(listing, &valueTexts);
    const auto identity = account->getIdentityData();
    const auto lockerItem =
        std::find_if(items.items.begin(), items.items.end(), [&](const VaultsItem& item) {
            // The type is compared as well as the id, so only a folder item can stand for the
            // locker.
            return item.itemId == lockerId.bytes() && item.type == zkapi::item_type::folder;
        });
    if (lockerItem == items.items.end()) {
        throw CxCoreException(CxCoreException::MissingLockerItem,
                              fmt::format("Locker with id: {} not found", lockerId.toString()));
    }
    VaultsV2Pair pair{VaultsLockerData::fromEncryptedItem(identity, *lockerItem), std::nullopt,
                      std::nullopt};
    // Raises SignatureValidationFailed if the locker was rolled back, before any work on the tree.
    // If the tree fails later, the locker stays accepted.
    account->itemVersions().accept(lockerItem->itemId, lockerItem->valueVersion,
                                   lockerItem->valueSignature, lockerId);

    const auto identityKeyId = cxuuid::fromString(identity.identity_key_id);
    // A pointer into items.items: it gives the index into valueTexts below, and it dangles once
    // the listing is emptied.
    VaultsItem* treeItem = nullptr;
    for (auto& item : items.items) {
        if (item.type != zkapi::item_type::item) {
            continue;
        }
        // The first match is taken and the search ends there.
        if (isOwnTreeItem(item, identityKeyId, lockerId.bytes())) {
            treeItem = &item;
            break;
        }
        if (!item.keys.empty()) {
            cxlog::log(cxlog::Level::warning, kLog, "Found item {} without owner",
                       cxuuid::toString(item.itemId));
        }
    }
    // Not an error at this level; resolveVaultsV2LockerTreeAndData is the one that insists on a
    // tree.
    if (treeItem == nullptr) {
        return pair;
    }
    // The tree item moves out of the listing, and the listing goes before the tree is read: its
    // items hold their values, the tree item's as large as the whole tree.
    auto valueText =
        std::move(valueTexts.at(static_cast<std::size_t>(treeItem - items.items.data())));
    // Follows the lookup of the text, which needs the item's place in the list. After the next
    // line neither treeItem nor lockerItem may be used.
    pair.treeItem = std::move(*treeItem);
    items = {};
    valueTexts = {};
    try {
        // The item as to_json writes it, with its value's text as listed instead of written
        // again from the decoded value: Base64 decoding is strict, so it is the text to_json
        // writes. The value as the listing decoded it: decoding a large tree's text again, like
        // writing it, costs as much as reading it once.
        auto value = std::move(pair.treeItem->value);
        // A moved-from vector has no promised content; cleared, it makes toJson write an empty
        // value at no cost. The real value is put back right after, as the decryption and the
        // caller both need it.
        pair.treeItem->value.clear();
        auto treeJson = toJson(*pair.treeItem);
        pair.treeItem->value = std::move(value);
        treeJson[std::string(keys::kValueKey)] = std::move(valueText);
        // Takes the locker item too, because the tree is opened with its keys. The errors raised
        // here pass through unchanged unless they are JSON exceptions.
        const auto plain = zitem::get_decrypted_folder_item_value(
            identity, toJson(pair.lockerData.item), treeJson, pair.treeItem->value);
        // Read node by node: the parsed document of a large tree weighs several times its text.
        pair.tree = readTreeDocument(plain);
        // Comes after decryption and reading: had the tree been accepted first, an unreadable one
        // would count as the newest and its good predecessor would be refused.
        account->itemVersions().accept(pair.treeItem->itemId, pair.treeItem->valueVersion,
                                       pair.treeItem->valueSignature, lockerId);
    } catch (const nlohmann::json::exception&) {
        throw CxCoreException(
            CxCoreException::FailedToParseJson,
            fmt::format("JSON conversion error after locker decryption for locker: {}",
                        lockerId.toString()));
    }
    return pair;
}

// Same as resolveVaultsV2Pair for callers that need a tree: joins both parts into a TreeMetadata
// and raises TreeItemNotInitialized for a locker without one.
std::pair<cxcore::TreeMetadata, VaultsLockerData> VaultsApi::resolveVaultsV2LockerTreeAndData(
    const std::shared_ptr<Account>& account, const cxuuid::LockerID& lockerId) const {
    cxlog::log(cxlog::Level::debug, kLog, "Resolve Vaults V2 tree metadata '{}'",
               lockerId.toString());
    auto pair = resolveVaultsV2Pair(account, lockerId);
    if (!pair.treeItem || !pair.tree) {
        throw CxCoreException(
            CxCoreException::TreeItemNotInitialized,
            "Tree item of VaultsV2 Json not initialized (Locker is not initialized)");
    }
    // The tree and its item are moved away here, the locker item only read, so pair.lockerData is
    // still whole for the return.
    auto metadata = cxcore::TreeMetadata::fromVaults(std::move(*pair.tree), pair.lockerData.item,
                                                     std::move(*pair.treeItem));
    // Read from the metadata, as pair.treeItem has been moved from. The ETag is thus the value
    // version that the tree was listed with.
    metadata.updateETag(metadata.treeItem().valueVersion);
    return {std::move(metadata), std::move(pair.lockerData)};
}

}  // namespace cxcore::vaults_v2
