/*
 * Lays out the panel's three buttons and passes their clicks to a delegate. Each button is made by
 * the same helper, placed in a transparent content row and connected to one delegate method. The
 * view decides nothing and doesn't close the panel; that is left to the delegate.
 */
#include "lockers/screens/ReadOnlyErrorButtonsView.h"

#include "lockers/screens/PanelContentView.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/strings/Localization.h"

namespace cofferix {

namespace {

// `name` is the object name and `key` the localization key. Both go through QLatin1String, so they
// must stay plain Latin-1 literals. The parent owns the button.
uikit::LockerButton* button(QWidget* parent, const char* name, const char* key,
                            const uikit::LockerButtonDTO& style) {
    auto* made = new uikit::LockerButton(parent);
    made->setObjectName(QLatin1String(name));
    made->configure(uikit::localizedString(QLatin1String(key)), style);
    return made;
}

}  // namespace

ReadOnlyErrorButtonsView::ReadOnlyErrorButtonsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("buttonsView"));
    const PanelContentView content = addPanelContentView(this, QBoxLayout::LeftToRight, false);
    m_contentView = content.view;
    QBoxLayout* row = content.layout;
    row->setSpacing(8);
    // Solid #4A4F57 for the two plain choices; the gradient, and Return, for the export (made
    // last, so it owns the key).
    m_cancelButton = button(m_contentView, "cancelButton", "read_only_error_view_cancel",
                            uikit::LockerButtonDTO::secondary());
    m_syncWithoutSave =
        button(m_contentView, "syncWithoutSave", "read_only_error_view_sync_without_save",
               uikit::LockerButtonDTO::secondary());
    m_exportAndSync = button(m_contentView, "exportAndSync", "read_only_error_view_export_and_sync",
                             uikit::LockerButtonDTO::primary());
    row->addWidget(m_cancelButton);
    // The stretch takes all spare width, which keeps cancel at the left edge and the two sync
    // choices together at the right.
    row->addStretch(1);
    row->addWidget(m_syncWithoutSave);
    row->addWidget(m_exportAndSync);
    // The delegate is looked up at each click, so setting or clearing it later takes effect
    // without reconnecting.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->cancelAction();
        }
    });
    connect(m_syncWithoutSave, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->syncWithoutSavingAction();
        }
    });
    connect(m_exportAndSync, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate->exportAndSyncAction();
        }
    });
}

}  // namespace cofferix
