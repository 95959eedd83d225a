#pragma once

#include <string>
#include <vector>

namespace api {

class JsonObjectReader;
class JsonObjectWriter;

using EmailList = std::vector<std::string>;

// The organisation variant's question: which kind of user stands behind each address.
struct APIRequestEcpUsersValidatePayload {
    std::string organizationUUID;
    EmailList emails;

    static APIRequestEcpUsersValidatePayload read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The personal variant's answer: the list that holds an address is its classification.
struct APIResponseUsersValidateEmailsModel {
    EmailList emailsB2B;
    EmailList emailsB2C;
    EmailList emailsVexoAccountUsers;
    EmailList emailsNonUsers;

    static APIResponseUsersValidateEmailsModel read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

// The organisation variant's answer. The two invitation lists are never read by the sharing
// flow but must be present.
struct APIResponseEcpUsersValidateModel {
    EmailList emailsBelongToOrganization;
    EmailList emailsInvitedToOrganization;
    EmailList emailsBelongToOtherOrganization;
    EmailList emailsInvitedToOtherOrganizations;
    EmailList emailsB2C;
    EmailList emailsVexoAccountUsers;
    EmailList emailsNonUsers;

    static APIResponseEcpUsersValidateModel read(const JsonObjectReader& reader);
    void write(JsonObjectWriter& writer) const;
};

}  // namespace api
