#pragma once

#include <QString>
#include <exception>
#include <string>

namespace cofferix {

// Why the organisation root folder item could not be made. An immutable value, thrown.
class RootFolderItemCreationError : public std::exception {
public:
    enum class Case {
        unableToCreateOrganizationItemKey,
        missingEncryptedItemValueModel,
        missingRootFolderSignatures,
        missingOrganizationVault,
    };

    static RootFolderItemCreationError unableToCreateOrganizationItemKey(
        const QString& localizedDescription);
    static RootFolderItemCreationError missingEncryptedItemValueModel();
    static RootFolderItemCreationError missingRootFolderSignatures();
    static RootFolderItemCreationError missingOrganizationVault();

    Case kind() const { return m_case; }
    // The description carried by unableToCreateOrganizationItemKey, else the case's own text.
    const QString& localizedDescription() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    RootFolderItemCreationError(Case kind, QString description);

    Case m_case;
    QString m_description;
    std::string m_what;
};

}  // namespace cofferix
