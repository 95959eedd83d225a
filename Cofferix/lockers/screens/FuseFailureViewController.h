#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

class QLabel;

namespace uikit {
class LockerButton;
class LockerLabel;
}  // namespace uikit

namespace cofferix {

// The content of the file-system failure window: what to do so that FUSE works here, a button
// to the help page and one that tries the mount again.
class FuseFailureViewController : public QWidget {
    Q_OBJECT
public:
    explicit FuseFailureViewController(QWidget* parent = nullptr);

    static constexpr const char* firstParagraphLabel = "1.";
    static constexpr const char* secondParagraphLabel = "2.";
    static constexpr const char* thirdParagraphLabel = "3.";
    // The screen name of click breadcrumbs.
    static constexpr const char* fuse = "Fuse Failure";

    std::function<void()> onRetryMountingLocker;
    // A click breadcrumb: the control's title and the screen.
    std::function<void(const QString&, const QString&)> leaveClickBreadcrumb;
    // Opens the help page; by default through the desktop.
    std::function<void(const QUrl&)> openURL;

    void openSettingsButtonClicked();
    void retryMountingButtonClick();

    uikit::LockerLabel* titleLabel = nullptr;
    uikit::LockerButton* openSettingsButton = nullptr;
    uikit::LockerButton* retryMountingButton = nullptr;
    QLabel* imageView = nullptr;
    uikit::LockerLabel* firstNumberedListLabel = nullptr;
    uikit::LockerLabel* firstLabel = nullptr;
    uikit::LockerLabel* secondNumberedListLabel = nullptr;
    uikit::LockerLabel* secondLabel = nullptr;
    uikit::LockerLabel* thirdNumberedListLabel = nullptr;
    uikit::LockerLabel* thirdLabel = nullptr;
};

}  // namespace cofferix
