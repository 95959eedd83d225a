#pragma once

#include <QString>
#include <optional>

namespace uikit {

// The icon an alert carries: a warning for a problem report or a choice that can lead away, the
// information icon for a message that only informs (About, "up to date", a one-button notice),
// the error icon for a failure of what the user just asked for (a locker that does not mount).
enum class AlertStyle { informational, warning, critical };

// What an alert sheet shows. An absent subtitle hides its label; an absent button title hides
// that button (and the second button's row).
struct AlertInformationDataProviding {
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> firstButtonTitle;
    std::optional<QString> secondButtonTitle;
    // With two buttons Return presses the second unless this is set: for an alert whose second
    // button leads away (a reset) while the first is the way back (try again).
    bool firstButtonAnswersReturn = false;
    // Absent: a warning when the alert offers two buttons (a choice), else informational.
    std::optional<AlertStyle> style;
};

AlertStyle alertStyleOf(const AlertInformationDataProviding& content);

// The situations the application reports with an alert sheet, each filled from the string table.
struct InternetConnectionDTO : AlertInformationDataProviding {
    InternetConnectionDTO();
};
struct DiskAccessNotAllowedDTO : AlertInformationDataProviding {
    DiskAccessNotAllowedDTO();
};
struct RemoveInaccessibleLockerDTO : AlertInformationDataProviding {
    RemoveInaccessibleLockerDTO();
};
struct UnableToSyncDTO : AlertInformationDataProviding {
    UnableToSyncDTO();
};
struct InvalidCharactersDTO : AlertInformationDataProviding {
    InvalidCharactersDTO();
    // The characters a name may not hold, in the order the subtitle lists them.
    static const QString& invalidFileNameCharacters();
};
struct InvalidLeadingOrTrailingDTO : AlertInformationDataProviding {
    InvalidLeadingOrTrailingDTO();
};

}  // namespace uikit
