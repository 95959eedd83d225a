/*
 * Looks up the texts and builds the button and check box in the constructors, so the getters just
 * return stored members. The lists handed out by reference live as long as the alert, and a later
 * change of language needs a new one.
 */
#include "lockers/readonly/ReadonlyFileOpenAlertDTO.h"

#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

constexpr QSize kButtonSize{110, 28};

}  // namespace

ReadonlyFileOpenAlertCheckboxDTO::ReadonlyFileOpenAlertCheckboxDTO()
    : m_title(uikit::localizedString(
          QStringLiteral("view_only_open_file_modal_alert_checkbox_description"))),
      m_style(uikit::LockerButtonDTO::checkbox()) {}

// The one button has the role `confirm`, so a button callback sees no `cancel` from this alert.
ReadonlyFileOpenAlertDTO::ReadonlyFileOpenAlertDTO()
    : m_checkboxes{std::make_shared<ReadonlyFileOpenAlertCheckboxDTO>()},
      m_title(uikit::localizedString(QStringLiteral("view_only_open_file_modal_alert_title"))),
      m_information(
          uikit::localizedString(QStringLiteral("view_only_open_file_modal_alert_description"))),
      m_buttons{std::make_shared<ModalNotificationButtonDto>(
          uikit::localizedString(QStringLiteral("view_only_open_file_modal_alert_button")),
          uikit::LockerButtonDTO::primary(), ModalNotificationButtonRole::confirm, kButtonSize)},
      m_image(QStringLiteral("lock_icon")) {}

}  // namespace cofferix
