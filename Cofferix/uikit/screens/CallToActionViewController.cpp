/*
 * Builds one or two columns of views from a view model and positions them by hand. The constructor
 * reads the items once and makeStack() flattens them into a column, noting custom spaces in
 * m_customSpacing. placeStacks() then sets both geometries and runs again on every resize. The
 * stacks are children of the screen, and the views become children of their stack.
 */
#include "uikit/screens/CallToActionViewController.h"

#include <QPainter>
#include <QVBoxLayout>

#include "uikit/screens/ScreenBackground.h"

namespace uikit {

CallToActionViewController::CallToActionViewController(
    std::shared_ptr<const CallToActionViewModel> viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel)) {
    setObjectName(QStringLiteral("CallToActionViewController"));
    const auto [central, bottom] = m_viewModel->items();
    m_centralStack = makeStack(central, callToActionStackSpacing);
    m_centralStack->setObjectName(QStringLiteral("centralStack"));
    if (bottom) {
        m_bottomStack = makeStack(*bottom, 12);
        m_bottomStack->setObjectName(QStringLiteral("bottomStack"));
    }
    placeStacks();
}

QWidget* CallToActionViewController::makeStack(const QList<CallToActionViewItem>& items,
                                               int spacing) {
    auto* stack = new QWidget(this);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    // Spaces are explicit, so a custom one replaces the normal one rather than adding to it.
    column->setSpacing(0);
    QList<QWidget*> views;
    for (const CallToActionViewItem& item : items) {
        for (QWidget* view : item.views) {
            views << view;
        }
        if (item.customSpacingAfter && !item.views.isEmpty()) {
            // The space belongs to the item's last view; an item without views has nothing to
            // carry it.
            m_customSpacing.insert(item.views.back(), qRound(*item.customSpacingAfter));
        }
    }
    for (int i = 0; i < views.size(); ++i) {
        if (i > 0) {
            // A space is added only between two views, looked up by the upper one, so a custom
            // space after the last view of a stack has no effect on the layout.
            column->addSpacing(m_customSpacing.value(views[i - 1], spacing));
        }
        column->addWidget(views[i], 0, Qt::AlignHCenter);
        // A view made without a parent would otherwise only show after the event loop ran.
        if (!views[i]->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
            // A view that was hidden on purpose carries the attribute and stays hidden.
            views[i]->show();
        }
    }
    return stack;
}

std::optional<int> CallToActionViewController::customSpacingAfter(QWidget* view) const {
    // No value means that no custom space was set, which differs from a custom space of 0.
    const auto found = m_customSpacing.constFind(view);
    return found == m_customSpacing.constEnd() ? std::nullopt : std::optional<int>(*found);
}

void CallToActionViewController::placeStacks() {
    // Each column keeps 128 pixels from both sides and is centred horizontally.
    auto place = [this](QWidget* stack, int centreY) {
        const int maxWidth = qMax(0, width() - 2 * kSideMargin);
        // At a width of 1000 a column may take 744: one that wants 900 gets 744 at x = 128, one
        // that wants 300 keeps it at x = 350.
        const int w = qMin(stack->sizeHint().width(), maxWidth);
        // Wrapped text grows taller as the column narrows, so the height must come from the width
        // just chosen.
        const int h = stack->layout()->hasHeightForWidth() ? stack->layout()->heightForWidth(w)
                                                           : stack->sizeHint().height();
        stack->setGeometry((width() - w) / 2, centreY - h / 2, w, h);
    };
    // The central column moves up only to make room for a bottom one.
    const int raise = m_bottomStack ? kCentralRaise : 0;
    place(m_centralStack, height() / 2 - raise);
    if (m_bottomStack) {
        // Reads the central geometry, so that column must be placed first. QRect::bottom() is the
        // last row inside, hence the 1. With a height of 600 and a central column 200 high, the
        // centre is 285, the gap starts at 385, and the bottom column is centred at 492 - 6 = 486.
        const int gapTop = m_centralStack->geometry().bottom() + 1;
        place(m_bottomStack, (gapTop + height()) / 2 - kBottomRaise);
    }
}

void CallToActionViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeStacks();
}

void CallToActionViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintScreenBackground(painter, rect());
}

}  // namespace uikit
