/*
 * Fills the contents of the ready-made alerts from the string table and decides which icon style
 * an alert has. Each constructor passes its string keys to fromKeys and copies the result into its
 * base, so the types differ in their values and not in their fields. The style set there is what
 * alertStyleOf later returns for them.
 */
#include "uikit/alerts/AlertContents.h"

#include <QStringList>

#include "uikit/strings/Localization.h"

namespace uikit {

namespace {

// A null key leaves its part absent, which is not the same as an empty text. The title has no such
// choice: its result is dereferenced unchecked, so its key must not be null.
AlertInformationDataProviding fromKeys(const char* title, const char* subtitle,
                                       const char* firstButton, const char* secondButton) {
    auto text = [](const char* key) -> std::optional<QString> {
        if (!key) {
            return std::nullopt;
        }
        return localizedString(QString::fromLatin1(key));
    };
    AlertInformationDataProviding content;
    content.title = *text(title);
    content.subtitle = text(subtitle);
    content.firstButtonTitle = text(firstButton);
    content.secondButtonTitle = text(secondButton);
    // Each of these reports a problem.
    content.style = AlertStyle::warning;
    return content;
}

}  // namespace

// A style that is set wins: the one-button connection alert is still a warning because fromKeys
// marked it. Otherwise the second button decides.
AlertStyle alertStyleOf(const AlertInformationDataProviding& content) {
    if (content.style) {
        return *content.style;
    }
    return content.secondButtonTitle ? AlertStyle::warning : AlertStyle::informational;
}

InternetConnectionDTO::InternetConnectionDTO()
    : AlertInformationDataProviding(
          fromKeys("internet_connection_alert_title", "internet_connection_alert_subtitle",
                   "internet_connection_alert_primary_button_title", nullptr)) {}

DiskAccessNotAllowedDTO::DiskAccessNotAllowedDTO()
    : AlertInformationDataProviding(fromKeys("disk_access_alert_title",
                                             "disk_access_alert_subtitle",
                                             "disk_access_alert_button_title", nullptr)) {}

RemoveInaccessibleLockerDTO::RemoveInaccessibleLockerDTO()
    : AlertInformationDataProviding(
          fromKeys("inaccessible_locker_remove_sidebar_alert_title",
                   "inaccessible_locker_remove_sidebar_alert_subtitle",
                   "inaccessible_locker_remove_sidebar_alert_cancel_button",
                   "inaccessible_locker_remove_sidebar_alert_remove_button")) {}

UnableToSyncDTO::UnableToSyncDTO()
    : AlertInformationDataProviding(fromKeys("unable_to_sync_title", "unable_to_sync_subtitle",
                                             "unable_to_sync_alert_primary_button_title",
                                             "unable_to_sync_alert_secondary_button_title")) {}

// Built on first use and kept for the life of the program, so the returned reference stays valid.
// The backslashes in the literal are escapes; it holds nine characters.
const QString& InvalidCharactersDTO::invalidFileNameCharacters() {
    static const QString characters = QStringLiteral("<>:\"/\\|?*");
    return characters;
}

InvalidCharactersDTO::InvalidCharactersDTO()
    : AlertInformationDataProviding(
          fromKeys("invalid_name_title", nullptr, "invalid_name_button_title", nullptr)) {
    // The subtitle's key was passed as null above because its text needs the character list filled
    // in first.
    QStringList characters;
    for (QChar character : invalidFileNameCharacters()) {
        // Each character becomes a string of its own so that join can put spaces between them, as
        // in < > : and so on.
        characters << QString(character);
    }
    subtitle = formatLocalized(localizedString(QStringLiteral("invalid_name_subtitle")),
                               {characters.join(QLatin1Char(' '))});
}

InvalidLeadingOrTrailingDTO::InvalidLeadingOrTrailingDTO()
    : AlertInformationDataProviding(
          fromKeys("invalid_leading_or_trailing_title", "invalid_leading_or_trailing_subtitle",
                   "invalid_leading_or_trailing_button_title", nullptr)) {}

}  // namespace uikit
