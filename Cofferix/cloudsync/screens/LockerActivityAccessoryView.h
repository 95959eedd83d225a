#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "cloudsync/state/LockerActivityModel.h"

namespace cofferix {

class LockerActivityTrackingButton;

// Told when a row's activity button is pressed.
class LockerActivityAccessoryViewDelegate {
public:
    virtual ~LockerActivityAccessoryViewDelegate() = default;
    virtual void activityButtonTapped(LockerActivityTrackingButton& button) = 0;
};

// The 18-point activity button of a left-sidebar locker row, shown only for lockers of the
// first configuration version. Main queue.
class LockerActivityAccessoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 18;

    // An empty geometry becomes 18 x 18 at the origin; any other is kept.
    explicit LockerActivityAccessoryView(const QRect& frame = QRect(), QWidget* parent = nullptr);
    ~LockerActivityAccessoryView() override;

    LockerActivityTrackingButton* button() const { return m_button; }
    const std::optional<LockerActivityViewModel>& model() const { return m_model; }
    // Held weakly.
    void setDelegate(const std::shared_ptr<LockerActivityAccessoryViewDelegate>& delegate) {
        m_delegate = delegate;
    }
    bool isActivityEnabled() const { return m_isEnabled; }
    void setActivityEnabled(bool enabled) { m_isEnabled = enabled; }

    // Lays the view out the first time; later models only update the button.
    void configure(const LockerActivityViewModel& model);
    void didTappedActivityButton();

private:
    void updateButton();

    LockerActivityTrackingButton* m_button;
    std::optional<LockerActivityViewModel> m_model;
    std::weak_ptr<LockerActivityAccessoryViewDelegate> m_delegate;
    bool m_isEnabled = true;
};

}  // namespace cofferix
