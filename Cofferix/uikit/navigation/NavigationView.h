#pragma once

#include <QWidget>

#include "uikit/navigation/NavigationViewDelegate.h"
#include "uikit/support/WeakRef.h"

class QAbstractButton;

namespace uikit {

enum class NavigationViewLocation { toolbar = 0, other = 1 };

// A back and a forward button side by side, reporting their clicks to the delegate. The owner
// makes the buttons, enables and disables them and sizes the view (it has no trailing edge of its
// own). Enabling is the owner's business; a click without a delegate does nothing. GUI thread.
class NavigationView : public QWidget {
    Q_OBJECT
public:
    static constexpr int offsetConstant = 2;
    static constexpr int widthConstantInToolbar = 24;
    static constexpr int widthConstantInOtherPlaces = 18;

    // Takes ownership of both buttons.
    NavigationView(QAbstractButton* backButton, QAbstractButton* forwardButton,
                   NavigationViewLocation location, QWidget* parent = nullptr);

    void setDelegate(NavigationViewDelegate* delegate) { m_delegate = delegate; }
    NavigationViewDelegate* delegate() const { return m_delegate.get(); }

    QAbstractButton* backButton() const { return m_backButton; }
    QAbstractButton* forwardButton() const { return m_forwardButton; }
    NavigationViewLocation location() const { return m_location; }

    void backButtonPressed();
    void forwardButtonPressed();

private:
    QAbstractButton* m_backButton;
    QAbstractButton* m_forwardButton;
    NavigationViewLocation m_location;
    WeakRef<NavigationViewDelegate> m_delegate;
};

}  // namespace uikit
