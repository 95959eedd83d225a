#pragma once

#include "lockers/ports/ModalNotification.h"

namespace cofferix {

// The choice not to be warned again.
class ReadonlyFileOpenAlertCheckboxDTO final : public ModalNotificationCheckboxConfigurable {
public:
    ReadonlyFileOpenAlertCheckboxDTO();
    QString title() const override { return m_title; }
    uikit::LockerButtonDTO style() const override { return m_style; }

private:
    QString m_title;
    uikit::LockerButtonDTO m_style;
};

// The warning before a file of a view-only locker opens: one check box, one confirm button.
// The texts are looked up when it is made.
class ReadonlyFileOpenAlertDTO final : public ModalNotificationContentProviding {
public:
    ReadonlyFileOpenAlertDTO();

    QString title() const override { return m_title; }
    std::optional<QString> information() const override { return m_information; }
    std::optional<QString> image() const override { return m_image; }
    const std::vector<std::shared_ptr<ModalNotificationButtonConfigurable>>& buttons()
        const override {
        return m_buttons;
    }
    const std::vector<std::shared_ptr<ModalNotificationCheckboxConfigurable>>& checkboxes()
        const override {
        return m_checkboxes;
    }
    bool backgroundOverlayIsHidden() const override { return true; }

private:
    std::vector<std::shared_ptr<ModalNotificationCheckboxConfigurable>> m_checkboxes;
    QString m_title;
    std::optional<QString> m_information;
    std::vector<std::shared_ptr<ModalNotificationButtonConfigurable>> m_buttons;
    std::optional<QString> m_image;
};

}  // namespace cofferix
