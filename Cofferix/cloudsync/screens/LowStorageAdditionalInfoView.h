#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

namespace uikit {
class LockerLabel;
}

namespace cofferix {

// Told when the low-storage notice is pressed.
class LowStorageViewDelegate {
public:
    virtual ~LowStorageViewDelegate() = default;
    virtual void lowStorageViewClicked() = 0;
};

// The left sidebar's notice that the cloud storage is nearly full: a line of text and an icon,
// yellow below 95 percent and red from 95, lighter and underlined while the pointer is over it
// in the active window.
class LowStorageAdditionalInfoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 18;
    static constexpr int kIconGap = 7;

    explicit LowStorageAdditionalInfoView(QWidget* parent = nullptr);

    uikit::LockerLabel* storageLabel() const { return m_storageLabel; }
    QLabel* iconView() const { return m_iconView; }
    // "red_simple", "red_on_hover", "yellow_simple" or "yellow_on_hover".
    const QString& iconName() const { return m_iconName; }

    // Not owned: cleared, or outliving the view.
    LowStorageViewDelegate* lowStorageViewDelegate() const { return m_delegate; }
    void setLowStorageViewDelegate(LowStorageViewDelegate* delegate) { m_delegate = delegate; }

    // The used share in percent; the sidebar calls updateAppearance() after setting it.
    double progress() const { return m_progress; }
    void setProgress(double progress) { m_progress = progress; }
    bool isMouseOnHover() const { return m_isMouseOnHover; }

    void updateAppearance();

    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHover(bool hover);
    void layOut();
    int labelWidth() const;

    uikit::LockerLabel* m_storageLabel;
    QLabel* m_iconView;
    QString m_iconName;
    LowStorageViewDelegate* m_delegate = nullptr;
    double m_progress = 0;
    bool m_isMouseOnHover = false;
};

}  // namespace cofferix
