#pragma once

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "browser/actions/LoaderPresenting.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace dispatch {
class Timer;
}
namespace uikit {
class LockerLabel;
}

namespace cofferix {

// The progress window's content: what is copied, a bar, the bytes copied of the total with the
// percentage, and a cancel button when there is a cancel. It copies nothing; the copy's progress
// reaches it through the sink it hands to `onProgress`. Main thread only, except the sink.
class LoaderViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr double timerInterval = 1;

    LoaderViewController(LoaderDTO dto, LoaderPresenting::OnProgress onProgress,
                         std::function<void()> onCancel, QWidget* parent = nullptr);
    ~LoaderViewController() override;

    // "Copying “a.txt”", "Copying 3 items", and the decrypting forms; empty without files.
    static QString titleText(const LoaderDTO& dto);
    // The copied bytes of the total with the integer percentage; the estimating text while the
    // total is not known.
    static QString progressText(double bytesCopied, double maximum);

    const LoaderDTO& dto() const { return m_dto; }
    // The counted total in bytes; 0 until counted or when the count failed.
    double maximum() const { return m_maximum; }
    double bytesCopied() const { return m_bytesCopied->load(); }

    void updateProgressUI();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startTimer();

    const LoaderDTO m_dto;
    const LoaderPresenting::OnProgress m_onProgress;
    const std::function<void()> m_onCancel;
    QLabel* m_imageView;
    uikit::LockerLabel* m_titleLabel;
    uikit::LockerLabel* m_subtitleLabel;
    QProgressBar* m_progressIndicator;
    QPushButton* m_cancelButton;
    double m_maximum = 0;
    // Shared with the sink, which may outlive the window.
    const std::shared_ptr<std::atomic<double>> m_bytesCopied =
        std::make_shared<std::atomic<double>>(0);
    std::unique_ptr<dispatch::Timer> m_timer;
};

}  // namespace cofferix
