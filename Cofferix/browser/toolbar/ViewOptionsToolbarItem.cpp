/*
 * Builds a row of segment buttons on a gradient background and keeps at most one of them checked.
 * The first selection comes from the settings; later ones come from a click or from the switch
 * handler's viewTypeChanged signal, and all of them go through selectSegment(). A click also calls
 * the interaction, while a change announced by the handler only moves the selection. Each button's
 * tag property links it to its view type.
 */
#include "browser/toolbar/ViewOptionsToolbarItem.h"

#include <QHBoxLayout>
#include <utility>

#include "browser/actions/ViewSwitchHandler.h"
#include "browser/toolbar/ToolbarSegmentButton.h"
#include "storage/settings/DefaultsKey.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/decor/GradientBackgroundView.h"

namespace cofferix {

// The segments are tagged by their index, which is also the view type's raw value.
static const char* const kSegmentTag = "tag";

// The background must be initialised before the layout that is built on it, so the order of these
// two members matters.
ViewOptionsToolbarItem::ViewOptionsToolbarItem(
    LockerToolbarItemType viewType, const QList<QIcon>& images, const QString& leftToolTip,
    const QString& rightToolTip, ViewSwitchHandler& viewSwitchHandler,
    ToolbarInteraction interaction, std::shared_ptr<PersistentStorage> settings, QObject* parent)
    : QWidgetAction(parent),
      m_type(viewType),
      m_interaction(std::move(interaction)),
      m_gradientBackground(new uikit::GradientBackgroundView),
      m_stackView(new QHBoxLayout(m_gradientBackground)) {
    setObjectName(toolbarItemIdentifier(viewType));
    m_gradientBackground->setObjectName(toolbarItemIdentifier(viewType));
    // Neighbouring segments overlap by one point.
    m_stackView->setSpacing(-1);
    m_stackView->setContentsMargins(0, 0, 0, 0);
    const int count = static_cast<int>(images.size());
    for (int i = 0; i < count; ++i) {
        auto* button = new ToolbarSegmentButton(images[i]);
        button->setProperty(kSegmentTag, i);
        button->setObjectName(QStringLiteral("segment%1").arg(i));
        // The first test wins, so a single image becomes the left segment. With three images,
        // index 1 matches neither branch and keeps the default centre position without a tooltip.
        if (i == 0) {
            button->setPosition(ToolbarSegmentButton::ButtonPosition::left);
            button->setToolTip(leftToolTip);
        } else if (i == count - 1) {
            button->setPosition(ToolbarSegmentButton::ButtonPosition::right);
            button->setToolTip(rightToolTip);
        }
        button->setFixedSize(toolbarItemWidth(viewType), kToolbarItemHeight);
        // The selection follows the switch, not the button's own toggling.
        button->setAutoExclusive(false);
        // Listens to clicked, which setChecked() does not emit, so selecting a segment from code
        // never calls the interaction.
        connect(button, &QAbstractButton::clicked, this,
                [this, button] { updateViewType(button); });
        m_stackView->addWidget(button);
    }
    m_gradientBackground->setFixedHeight(kToolbarItemHeight + 1);
    setDefaultWidget(m_gradientBackground);

    const auto& stored = settings ? settings : PersistentStorage::shared();
    selectSegment(stored->get(defaultsKeys::showListAsFiles) ? 1 : 0);
    // With this item as the context object, the connection ends when the item is destroyed, so the
    // lambda cannot run on a dead item.
    connect(&viewSwitchHandler, &ViewSwitchHandler::viewTypeChanged, this,
            [this](ViewType type) { selectSegment(rawValue(type)); });
}

QList<ToolbarSegmentButton*> ViewOptionsToolbarItem::segments() const {
    QList<ToolbarSegmentButton*> buttons;
    for (int i = 0; i < m_stackView->count(); ++i) {
        if (auto* button = qobject_cast<ToolbarSegmentButton*>(m_stackView->itemAt(i)->widget())) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

int ViewOptionsToolbarItem::selectedSegment() const {
    for (ToolbarSegmentButton* button : segments()) {
        if (button->isChecked()) {
            return button->property(kSegmentTag).toInt();
        }
    }
    return -1;
}

void ViewOptionsToolbarItem::selectSegment(int index) {
    for (ToolbarSegmentButton* button : segments()) {
        // An index that matches no tag leaves every segment unchecked, and selectedSegment() then
        // gives -1.
        button->setChecked(button->property(kSegmentTag).toInt() == index);
    }
}

void ViewOptionsToolbarItem::updateViewType(ToolbarSegmentButton* sender) {
    const int tag = sender->property(kSegmentTag).toInt();
    // The click has already toggled the button, so clicking the segment that was on has just
    // turned it off; this turns it on again before the interaction runs.
    selectSegment(tag);
    if (m_interaction) {
        m_interaction({.toolbarItemType = m_type, .viewType = viewTypeFromRawValue(tag)});
    }
}

}  // namespace cofferix
