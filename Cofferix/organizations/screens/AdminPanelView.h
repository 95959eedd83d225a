#pragma once

#include <QColor>
#include <QWidget>

#include "uikit/support/WeakRef.h"

class QLabel;

namespace uikit {
class LockerLabel;
}

namespace cofferix {

class AdminPanelViewDelegate {
public:
    virtual ~AdminPanelViewDelegate() = default;
    virtual void didClickAdminPanel() = 0;
};

// The left sidebar's row that leads owners and admins to the web admin console. Hover comes from
// Qt's enter and leave events, so it follows the row's bounds through any resize.
class AdminPanelView final : public QWidget {
public:
    explicit AdminPanelView(QWidget* parent = nullptr);

    bool isMouseOnHover() const { return m_isMouseOnHover; }
    QColor backgroundColor() const;
    // The names of the images shown now.
    QString adminImageName() const;
    QString arrowImageName() const;
    uikit::LockerLabel* adminLabel() const { return m_adminLabel; }

    // Held weakly; a QObject.
    uikit::WeakRef<AdminPanelViewDelegate> adminPanelViewDelegate;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyAppearance();
    void placeSubviews();

    QLabel* m_adminImageView;
    uikit::LockerLabel* m_adminLabel;
    QLabel* m_arrowImageView;
    bool m_isMouseOnHover = false;
};

}  // namespace cofferix
