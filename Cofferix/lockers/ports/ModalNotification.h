/*
 * Lets a flow ask for a modal without knowing how it is drawn. A content object supplies the
 * texts, buttons and check boxes; the presenter takes it in `show()` and reports back through two
 * callbacks. Each callback gets the button or box concerned, so the flow reads the choice from
 * that object. Until a real presenter exists, the logging one at the end fills the port.
 */
#pragma once

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/ServiceName.h"
#include "uikit/style/LockerButtonDTO.h"

namespace vexo {
class Logger;
}

namespace cofferix {

// Lets a button callback tell the choice by its meaning instead of by its localized title.
enum class ModalNotificationButtonRole { confirm, cancel, custom };

class ModalNotificationButtonConfigurable {
public:
    virtual ~ModalNotificationButtonConfigurable() = default;
    virtual QString title() const = 0;
    virtual uikit::LockerButtonDTO style() const = 0;
    virtual ModalNotificationButtonRole role() const = 0;
    virtual QSize size() const = 0;
};

class ModalNotificationCheckboxConfigurable {
public:
    virtual ~ModalNotificationCheckboxConfigurable() = default;
    virtual QString title() const = 0;
    virtual uikit::LockerButtonDTO style() const = 0;
};

// What a modal shows.
class ModalNotificationContentProviding {
public:
    virtual ~ModalNotificationContentProviding() = default;
    virtual QString title() const = 0;
    virtual std::optional<QString> information() const = 0;
    virtual std::optional<QString> image() const = 0;
    // Returned by reference, so an implementation has to keep the list as a member; a list built
    // inside the call would be gone before the caller reads it.
    virtual const std::vector<std::shared_ptr<ModalNotificationButtonConfigurable>>& buttons()
        const = 0;
    // The same lifetime rule holds as for `buttons()`.
    virtual const std::vector<std::shared_ptr<ModalNotificationCheckboxConfigurable>>& checkboxes()
        const = 0;
    virtual bool backgroundOverlayIsHidden() const = 0;
};

// A plain button record.
struct ModalNotificationButtonDto final : ModalNotificationButtonConfigurable {
    ModalNotificationButtonDto(QString title, uikit::LockerButtonDTO style,
                               ModalNotificationButtonRole role, QSize size)
        : m_title(std::move(title)), m_style(std::move(style)), m_role(role), m_size(size) {}
    QString title() const override { return m_title; }
    uikit::LockerButtonDTO style() const override { return m_style; }
    ModalNotificationButtonRole role() const override { return m_role; }
    QSize size() const override { return m_size; }

private:
    QString m_title;
    uikit::LockerButtonDTO m_style;
    ModalNotificationButtonRole m_role;
    QSize m_size;
};

// The notification centre's shared modal presenter. Main thread; nothing blocks.
class ModalNotification {
public:
    using ButtonCompletion = std::function<void(const ModalNotificationButtonConfigurable&)>;
    // The box's new state: true when ticked.
    using CheckboxCompletion =
        std::function<void(const ModalNotificationCheckboxConfigurable&, bool ticked)>;

    virtual ~ModalNotification() = default;
    // Returns before the user answers, so `content` is shared: the presenter can keep it alive
    // after the caller has let go of its own pointer.
    virtual void show(std::shared_ptr<const ModalNotificationContentProviding> content,
                      ButtonCompletion onButton, CheckboxCompletion onCheckbox) = 0;
};

// While the notification centre is not there: nothing is shown, so no callback ever runs.
class NoModalNotification final : public ModalNotification {
public:
    explicit NoModalNotification(vexo::Logger& logger) : m_logger(logger) {}
    void show(std::shared_ptr<const ModalNotificationContentProviding> content,
              ButtonCompletion onButton, CheckboxCompletion onCheckbox) override;

private:
    // Not owned: the logger has to outlive this object.
    vexo::Logger& m_logger;
};

}  // namespace cofferix

// Stands outside the namespace, which is handed over as its own argument.
COFFERIX_SERVICE_NAME(cofferix, ModalNotification);
