#pragma once

#include <QWidget>
#include <functional>

#include "uikit/lists/CellListDataSource.h"
#include "uikit/lists/CellPresentable.h"

namespace uikit {
class LockerLabel;
}

namespace cofferix {

// A clickable text row of the popover, with a hover band.
class TrayBarTextCell : public QWidget, public uikit::CellPresenting {
    Q_OBJECT
public:
    explicit TrayBarTextCell(QWidget* parent = nullptr);
    void configure(const uikit::CellPresentable& record) override;

    bool isHighlighted() const { return m_highlighted; }
    uikit::LockerLabel* titleLabel() const { return m_titleLabel; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    uikit::LockerLabel* m_titleLabel;
    std::function<void()> m_onClick;
    bool m_highlighted = false;
};

// The popover's separator: a 15 % white line across the row.
class TraySeparatorCell : public QWidget {
    Q_OBJECT
public:
    explicit TraySeparatorCell(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Leaves a click breadcrumb: the control's title and the screen's name.
using TrayClickBreadcrumb = std::function<void(const QString& control, const QString& screen)>;

// The popover's rows, keyed by reuse identifier.
void registerTrayCells(uikit::CellListDataSource& dataSource,
                       TrayClickBreadcrumb leaveClickBreadcrumb = {});

}  // namespace cofferix
