/*
 * Shows how far a copy done elsewhere has come. The constructor builds the widgets and asks for
 * the total size of the files; when that count reports, the bar leaves its busy state and
 * startTimer() runs. That call starts the ticks and hands out the sink, through which the copy
 * stores its byte count in a shared atomic. Each tick reads the atomic and redraws the bar and the
 * subtitle.
 */
#include "browser/screens/LoaderViewController.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "browser/files/SizeCounting.h"
#include "common/text/TextFunctions.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/strings/Localization.h"
#include "uikit/style/Gradients.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {

namespace {

// The bar counts in steps of its own, as the byte counts may pass an int.
constexpr int kBarSteps = 10000;

}  // namespace

// The arguments are moved into the members before the body runs, so the body must read m_dto and
// m_onCancel, not the emptied parameters.
LoaderViewController::LoaderViewController(LoaderDTO dto, LoaderPresenting::OnProgress onProgress,
                                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent),
      m_dto(std::move(dto)),
      m_onProgress(std::move(onProgress)),
      m_onCancel(std::move(onCancel)),
      m_imageView(new QLabel(this)),
      m_titleLabel(new uikit::LockerLabel(this)),
      m_subtitleLabel(new uikit::LockerLabel(this)),
      m_progressIndicator(new QProgressBar(this)),
      m_cancelButton(
          new QPushButton(uikit::localizedString(QStringLiteral("loader_cancel_button")), this)) {
    setObjectName(QStringLiteral("loaderViewController"));
    m_imageView->setObjectName(QStringLiteral("imageView"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_imageView, 0, Qt::AlignHCenter);
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_progressIndicator);
    layout->addWidget(m_subtitleLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_imageView->setFixedSize(96, 96);

    m_titleLabel->configure(titleText(m_dto), uikit::LockerLabelDTO::medium11White60());
    m_subtitleLabel->configure(progressText(0, 0), uikit::LockerLabelDTO::regular11White60());
    // Busy until the total is known.
    m_progressIndicator->setRange(0, 0);
    m_progressIndicator->setTextVisible(false);
    m_cancelButton->setVisible(static_cast<bool>(m_onCancel));
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (m_onCancel) {
            m_onCancel();  // the window stays until the copy reports
        }
    });

    // The count can finish after the window is gone, hence the QPointer. A failed count arrives
    // without a total and becomes 0; the timer still starts, so the copy still gets its sink and
    // the subtitle keeps the estimating text.
    calculateSizeInBytes(m_dto.filesToLoad, {},
                         [self = QPointer<LoaderViewController>(this)](
                             std::optional<std::int64_t> total, std::exception_ptr) {
                             if (!self) {
                                 return;
                             }
                             self->m_maximum = static_cast<double>(total.value_or(0));
                             self->m_progressIndicator->setRange(0, kBarSteps);
                             self->startTimer();
                         });
}

// Defined here because the header only forward-declares dispatch::Timer, and destroying the
// unique_ptr needs the complete type.
LoaderViewController::~LoaderViewController() = default;

QString LoaderViewController::titleText(const LoaderDTO& dto) {
    const bool decrypt = dto.action == LoaderActionType::decrypt;
    if (dto.filesToLoad.isEmpty()) {
        return {};
    }
    if (dto.filesToLoad.size() == 1) {
        // A folder's URL may end in a slash, which would make fileName() empty; with it stripped,
        // /data/docs/ gives docs.
        return uikit::formatLocalized(
            uikit::localizedString(decrypt ? QStringLiteral("loader_text_copy_decrypt_one")
                                           : QStringLiteral("loader_text_copy_one_item")),
            {dto.filesToLoad.first().adjusted(QUrl::StripTrailingSlash).fileName()});
    }
    return uikit::formatLocalized(
        uikit::localizedString(decrypt ? QStringLiteral("loader_text_decrypt_items")
                                       : QStringLiteral("loader_text_copy_items")),
        {QString::number(dto.filesToLoad.size())});
}

QString LoaderViewController::progressText(double bytesCopied, double maximum) {
    if (maximum <= 0) {
        return uikit::localizedString(QStringLiteral("loader_text_completion_estimating"));
    }
    const auto copied = static_cast<std::int64_t>(bytesCopied);
    const auto total = static_cast<std::int64_t>(maximum);
    // Rounded down, so 999 of 1000 bytes reads 99% and 100% appears only once the copied bytes
    // reach the total.
    const auto percent = static_cast<std::int64_t>(std::floor(bytesCopied / maximum * 100));
    return uikit::formatLocalized(
        uikit::localizedString(QStringLiteral("loader_text_completion_status")),
        {formatFileSize(copied), formatFileSize(total), QString::number(percent) + '%'});
}

void LoaderViewController::startTimer() {
    m_timer = std::make_unique<dispatch::Timer>(dispatch::main(), dispatch::Timer::Mode::Repeating,
                                                [self = QPointer<LoaderViewController>(this)] {
                                                    if (self) {
                                                        self->updateProgressUI();
                                                    }
                                                });
    m_timer->start(std::chrono::milliseconds(static_cast<int>(timerInterval * 1000)));
    if (m_onProgress) {
        // The sink holds the atomic and not the window, so it can store from another thread or
        // after the window is destroyed. It takes the bytes copied so far, not an increment: each
        // call replaces the last value.
        m_onProgress([bytes = m_bytesCopied](double copied) { bytes->store(copied); });
    }
}

void LoaderViewController::updateProgressUI() {
    const double copied = m_bytesCopied->load();
    if (m_maximum > 0) {
        // 512 of 2048 bytes gives 0.25 and so step 2500. The cap at 1.0 matters because
        // QProgressBar ignores a value outside its range, which would leave the bar short of its
        // end.
        m_progressIndicator->setValue(
            static_cast<int>(std::min(copied / m_maximum, 1.0) * kBarSteps));
    }
    m_subtitleLabel->setText(progressText(copied, m_maximum));
}

void LoaderViewController::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(rect());
    painter.fillRect(
        area, uikit::Gradients::layerGradient(area, {QColor(30, 32, 36), QColor(51, 56, 61)}));
}

void LoaderViewController::hideEvent(QHideEvent* event) {
    // Destroying the timer ends the ticks. Showing the window again makes no new one; that happens
    // only when the size count completes.
    m_timer.reset();
    QWidget::hideEvent(event);
}

}  // namespace cofferix
