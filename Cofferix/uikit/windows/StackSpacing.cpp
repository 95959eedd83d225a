#include "uikit/windows/StackSpacing.h"

#include <QBoxLayout>
#include <QSpacerItem>

namespace uikit {

namespace {

// Marks the spacers this file inserts, so a second call adjusts rather than adds one.
class CustomGap final : public QSpacerItem {
public:
    CustomGap(int extra, bool horizontal)
        : QSpacerItem(horizontal ? extra : 0, horizontal ? 0 : extra, QSizePolicy::Fixed,
                      QSizePolicy::Fixed),
          m_extra(extra) {}
    int extra() const { return m_extra; }

private:
    int m_extra;
};

bool isHorizontal(const QBoxLayout& layout) {
    return layout.direction() == QBoxLayout::LeftToRight ||
           layout.direction() == QBoxLayout::RightToLeft;
}

int spacingOf(const QBoxLayout& layout) {
    return qMax(0, layout.spacing());
}

// The index of the view's own item, or -1.
int indexOfView(const QBoxLayout& layout, QWidget* view) {
    for (int i = 0; i < layout.count(); ++i) {
        if (layout.itemAt(i)->widget() == view) {
            return i;
        }
    }
    return -1;
}

// A spacer counts as empty, so the layout's spacing still lies on the far side of it.
void setGapAfterIndex(QBoxLayout& layout, int index, int spacing) {
    const int extra = qMax(0, spacing - spacingOf(layout));
    if (index + 1 < layout.count() && dynamic_cast<CustomGap*>(layout.itemAt(index + 1))) {
        delete layout.takeAt(index + 1);
    }
    layout.insertItem(index + 1, new CustomGap(extra, isHorizontal(layout)));
    layout.invalidate();
}

}  // namespace

void setCustomSpacingAfter(QBoxLayout& layout, QWidget* view, int spacing) {
    const int index = indexOfView(layout, view);
    if (index >= 0) {
        setGapAfterIndex(layout, index, spacing);
    }
}

void setCustomSpacingBefore(QBoxLayout& layout, QWidget* view, int spacing) {
    int index = indexOfView(layout, view);
    if (index <= 0) {
        return;
    }
    // Skip a custom gap already in front of the view, then find the view before it.
    int previous = index - 1;
    if (dynamic_cast<CustomGap*>(layout.itemAt(previous))) {
        --previous;
    }
    if (previous >= 0 && layout.itemAt(previous)->widget()) {
        setGapAfterIndex(layout, previous, spacing);
    }
}

void setCustomSpacingBeforeAndAfter(QBoxLayout& layout, QWidget* view, int spacing) {
    setCustomSpacingBefore(layout, view, spacing);
    setCustomSpacingAfter(layout, view, spacing);
}

int customSpacingAfter(const QBoxLayout& layout, QWidget* view) {
    const int index = indexOfView(layout, view);
    if (index >= 0 && index + 1 < layout.count()) {
        if (auto* gap = dynamic_cast<CustomGap*>(layout.itemAt(index + 1))) {
            return gap->extra() + spacingOf(layout);
        }
    }
    return spacingOf(layout);
}

}  // namespace uikit
