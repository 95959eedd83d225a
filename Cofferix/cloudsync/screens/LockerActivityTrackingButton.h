#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <memory>

namespace uikit {
class CircularProgressView;
}

namespace cofferix {

class LockerActivityTrackingButton;

// Decides whether an activity button may be pressed.
class LockerActivityTrackingButtonDelegate {
public:
    virtual ~LockerActivityTrackingButtonDelegate() = default;
    virtual bool shouldEnable(LockerActivityTrackingButton& button) = 0;
};

// The small activity button of a locker row: its icon, or a progress ring once a positive
// progress was given. Main queue.
class LockerActivityTrackingButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { normal, progress };

    // Fixes its size to the frame it has now; made 18 x 18 by the accessory view.
    explicit LockerActivityTrackingButton(const QSize& size, QWidget* parent = nullptr);

    const QIcon& icon() const { return m_icon; }
    // Call updateAppearance() afterwards.
    void setIcon(const QIcon& icon) { m_icon = icon; }
    int progress() const { return m_progress; }
    // A positive value turns the button into a ring for good.
    void setProgress(int progress);
    Kind kind() const { return m_kind; }
    // Made on first use, as large as the button.
    uikit::CircularProgressView* progressView();
    // Held weakly.
    void setDelegate(const std::shared_ptr<LockerActivityTrackingButtonDelegate>& delegate);

    // Whether anything is connected to its click.
    bool hasTarget() const;

    // The ring or the icon, and whether the button is enabled.
    void updateAppearance();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    int m_progress = 0;
    Kind m_kind = Kind::normal;
    uikit::CircularProgressView* m_progressView = nullptr;
    std::weak_ptr<LockerActivityTrackingButtonDelegate> m_delegate;
};

}  // namespace cofferix
