/*
 * Builds the errors thrown when an organisation root folder item cannot be made, through one named
 * factory per case; the private constructor keeps each case paired with its text.
 */
#include "identity/items/RootFolderItemCreationError.h"

namespace cofferix {

// m_what is made from the member, as the parameter has been moved from; this relies on
// m_description being declared before m_what.
RootFolderItemCreationError::RootFolderItemCreationError(Case kind, QString description)
    : m_case(kind), m_description(std::move(description)), m_what(m_description.toStdString()) {}

RootFolderItemCreationError RootFolderItemCreationError::unableToCreateOrganizationItemKey(
    const QString& localizedDescription) {
    return {Case::unableToCreateOrganizationItemKey, localizedDescription};
}

RootFolderItemCreationError RootFolderItemCreationError::missingEncryptedItemValueModel() {
    return {Case::missingEncryptedItemValueModel, QStringLiteral("Missing encrypted item value")};
}

RootFolderItemCreationError RootFolderItemCreationError::missingRootFolderSignatures() {
    return {Case::missingRootFolderSignatures, QStringLiteral("Missing root folder signatures")};
}

RootFolderItemCreationError RootFolderItemCreationError::missingOrganizationVault() {
    return {Case::missingOrganizationVault, QStringLiteral("Missing organization vault")};
}

}  // namespace cofferix
