/*
 * Converts the email validation records to and from JSON. The two responses consist of email lists
 * only, so each has a table of keys and members that drives both directions through shared
 * templates; the request payload is handled by hand.
 */
#include "api/records/EmailValidationRecords.h"

#include <array>
#include <string_view>
#include <utility>

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

namespace {

// Pairs a JSON key with a pointer to the member that holds its list.
template <typename Record>
using ListMember = std::pair<std::string_view, EmailList Record::*>;

// Reading and writing both walk this table, so a new list needs one entry here, and a member
// without an entry is neither read nor written.
constexpr auto kPersonalLists = std::to_array<ListMember<APIResponseUsersValidateEmailsModel>>({
    {"emails_b2b", &APIResponseUsersValidateEmailsModel::emailsB2B},
    {"emails_b2c", &APIResponseUsersValidateEmailsModel::emailsB2C},
    {"emails_vexo_account_users", &APIResponseUsersValidateEmailsModel::emailsVexoAccountUsers},
    {"emails_non_users", &APIResponseUsersValidateEmailsModel::emailsNonUsers},
});

using Ecp = APIResponseEcpUsersValidateModel;
constexpr auto kOrganizationLists = std::to_array<ListMember<Ecp>>({
    {"emails_belong_to_organization", &Ecp::emailsBelongToOrganization},
    {"emails_invited_to_organization", &Ecp::emailsInvitedToOrganization},
    {"emails_belong_to_other_organization", &Ecp::emailsBelongToOtherOrganization},
    {"emails_invited_to_other_organizations", &Ecp::emailsInvitedToOtherOrganizations},
    {"emails_b2c", &Ecp::emailsB2C},
    {"emails_vexo_account_users", &Ecp::emailsVexoAccountUsers},
    {"emails_non_users", &Ecp::emailsNonUsers},
});

// The record type and the table length are deduced from the table passed in. Each key is required,
// so one absent list fails the whole record.
template <typename Record, std::size_t N>
Record readLists(const JsonObjectReader& r, const std::array<ListMember<Record>, N>& lists) {
    Record record;
    for (const auto& [key, member] : lists) {
        // For the entry "emails_b2b" this assigns record.emailsB2B.
        record.*member = r.required<EmailList>(key);
    }
    return record;
}

template <typename Record, std::size_t N>
void writeLists(const Record& record, JsonObjectWriter& w,
                const std::array<ListMember<Record>, N>& lists) {
    // Lists are written in table order, including empty ones, because reading requires every key.
    for (const auto& [key, member] : lists) {
        w.required(key, record.*member);
    }
}

}  // namespace

APIRequestEcpUsersValidatePayload APIRequestEcpUsersValidatePayload::read(
    const JsonObjectReader& r) {
    // The order follows the struct's members: the organization first, then the emails.
    return {r.required<std::string>("organization_uuid"), r.required<EmailList>("emails")};
}

void APIRequestEcpUsersValidatePayload::write(JsonObjectWriter& w) const {
    w.required("organization_uuid", organizationUUID);
    w.required("emails", emails);
}

APIResponseUsersValidateEmailsModel APIResponseUsersValidateEmailsModel::read(
    const JsonObjectReader& r) {
    return readLists(r, kPersonalLists);
}

void APIResponseUsersValidateEmailsModel::write(JsonObjectWriter& w) const {
    writeLists(*this, w, kPersonalLists);
}

APIResponseEcpUsersValidateModel APIResponseEcpUsersValidateModel::read(const JsonObjectReader& r) {
    return readLists(r, kOrganizationLists);
}

void APIResponseEcpUsersValidateModel::write(JsonObjectWriter& w) const {
    writeLists(*this, w, kOrganizationLists);
}

}  // namespace api
