#include "uikit/windows/StackSpacing.h"

#include <QApplication>
#include <QBoxLayout>
#include <QStyle>
#include <QWidget>
#include <memory>
#include <optional>

namespace uikit {

namespace {

bool isHorizontal(const QBoxLayout& layout) {
    return layout.direction() == QBoxLayout::LeftToRight ||
           layout.direction() == QBoxLayout::RightToLeft;
}

// A view's item that sets the gap after the view. A box layout spaces its items evenly, and a
// spacer only adds to that, so the item itself takes the difference: it reports the view that
// much longer (or shorter) towards the next view and places the view inside its share.
class CustomGapItem final : public QLayoutItem {
public:
    CustomGapItem(QWidget* view, Qt::Alignment alignment, const QBoxLayout& layout, int spacing)
        : QLayoutItem(alignment),
          m_view(std::make_unique<QWidgetItem>(view)),
          m_layout(layout),
          m_spacing(spacing) {
        m_view->setAlignment(alignment);
    }

    int spacing() const { return m_spacing; }
    void setSpacing(int spacing) { m_spacing = spacing; }

    QWidget* widget() override { return m_view->widget(); }
    QSize sizeHint() const override { return grown(m_view->sizeHint()); }
    QSize minimumSize() const override { return grown(m_view->minimumSize()); }
    QSize maximumSize() const override { return grown(m_view->maximumSize()); }
    Qt::Orientations expandingDirections() const override { return m_view->expandingDirections(); }
    bool isEmpty() const override { return m_view->isEmpty(); }
    QSizePolicy::ControlTypes controlTypes() const override { return m_view->controlTypes(); }
    QRect geometry() const override { return m_geometry; }

    void setGeometry(const QRect& rect) override {
        m_geometry = rect;
        const int d = isEmpty() ? 0 : delta();
        QRect view = rect;
        switch (m_layout.direction()) {
            case QBoxLayout::TopToBottom:
                view.setBottom(rect.bottom() - d);
                break;
            case QBoxLayout::BottomToTop:
                view.setTop(rect.top() + d);
                break;
            case QBoxLayout::LeftToRight:
                view.setRight(rect.right() - d);
                break;
            case QBoxLayout::RightToLeft:
                view.setLeft(rect.left() + d);
                break;
        }
        m_view->setGeometry(view);
    }

private:
    // How much the gap differs from the one the layout would leave.
    int delta() const { return m_spacing - layoutGapAfter(); }

    QSize grown(QSize size) const {
        if (isEmpty()) {
            return size;
        }
        const int d = delta();
        auto grow = [d](int length) {
            return length >= QWIDGETSIZE_MAX ? length : qMax(0, length + d);
        };
        return isHorizontal(m_layout) ? QSize(grow(size.width()), size.height())
                                      : QSize(size.width(), grow(size.height()));
    }

    // The gap the layout itself leaves after this item: its spacing, or with the style's default
    // (-1) the style's spacing between the two kinds of control, as the box layout reads it.
    int layoutGapAfter() const {
        const int spacing = m_layout.spacing();
        if (spacing >= 0) {
            return spacing;
        }
        const QLayoutItem* next = nextVisibleItem();
        if (!next) {
            return 0;
        }
        QWidget* parent = m_layout.parentWidget();
        QStyle* style = parent ? parent->style() : QApplication::style();
        const Qt::Orientation orientation = isHorizontal(m_layout) ? Qt::Horizontal : Qt::Vertical;
        return qMax(0, style->combinedLayoutSpacing(controlTypes(), next->controlTypes(),
                                                    orientation, nullptr, parent));
    }

    const QLayoutItem* nextVisibleItem() const {
        bool passed = false;
        for (int i = 0; i < m_layout.count(); ++i) {
            const QLayoutItem* item = m_layout.itemAt(i);
            if (passed && !item->isEmpty()) {
                return item;
            }
            passed = passed || item == this;
        }
        return nullptr;
    }

    std::unique_ptr<QWidgetItem> m_view;
    const QBoxLayout& m_layout;
    int m_spacing;
    QRect m_geometry;
};

// The index of the view's own item, or -1.
int indexOfView(const QBoxLayout& layout, QWidget* view) {
    for (int i = 0; i < layout.count(); ++i) {
        if (layout.itemAt(i)->widget() == view) {
            return i;
        }
    }
    return -1;
}

void setGapAfterIndex(QBoxLayout& layout, int index, int spacing) {
    if (auto* item = dynamic_cast<CustomGapItem*>(layout.itemAt(index))) {
        item->setSpacing(spacing);
        layout.invalidate();
        return;
    }
    const int stretch = layout.stretch(index);
    QLayoutItem* plain = layout.takeAt(index);
    auto* item = new CustomGapItem(plain->widget(), plain->alignment(), layout, spacing);
    delete plain;
    layout.insertItem(index, item);
    layout.setStretch(index, stretch);
}

}  // namespace

void setCustomSpacingAfter(QBoxLayout& layout, QWidget* view, int spacing) {
    const int index = indexOfView(layout, view);
    if (index >= 0) {
        setGapAfterIndex(layout, index, spacing);
    }
}

void setCustomSpacingBefore(QBoxLayout& layout, QWidget* view, int spacing) {
    const int index = indexOfView(layout, view);
    if (index > 0 && layout.itemAt(index - 1)->widget()) {
        setGapAfterIndex(layout, index - 1, spacing);
    }
}

void setCustomSpacingBeforeAndAfter(QBoxLayout& layout, QWidget* view, int spacing) {
    setCustomSpacingBefore(layout, view, spacing);
    setCustomSpacingAfter(layout, view, spacing);
}

std::optional<int> customSpacingAfter(const QBoxLayout& layout, QWidget* view) {
    const int index = indexOfView(layout, view);
    if (index >= 0) {
        if (auto* item = dynamic_cast<const CustomGapItem*>(layout.itemAt(index))) {
            return item->spacing();
        }
    }
    return std::nullopt;
}

}  // namespace uikit
