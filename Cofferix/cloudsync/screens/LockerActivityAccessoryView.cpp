/*
 * Hosts the activity button of a locker row and feeds it from the row's model. The button is made
 * at once but joins the layout only with the first configure(), and each model then sets its icon,
 * progress and visibility. Clicks go to the weakly held delegate, unless the button already had a
 * target.
 */
#include "cloudsync/screens/LockerActivityAccessoryView.h"

#include <QHBoxLayout>
#include <algorithm>

#include "cloudsync/screens/CloudSyncImages.h"
#include "cloudsync/screens/LockerActivityTrackingButton.h"

namespace cofferix {

LockerActivityAccessoryView::LockerActivityAccessoryView(const QRect& frame, QWidget* parent)
    : QWidget(parent), m_button(new LockerActivityTrackingButton(QSize(kSide, kSide))) {
    setObjectName(QStringLiteral("lockerActivityAccessoryView"));
    setGeometry(frame.isEmpty() ? QRect(0, 0, kSide, kSide) : frame);
}

LockerActivityAccessoryView::~LockerActivityAccessoryView() {
    // Until the first model the button is not yet a child.
    if (!m_button->parentWidget()) {
        delete m_button;
    }
}

void LockerActivityAccessoryView::configure(const LockerActivityViewModel& model) {
    // Stored first, because updateButton() reads the model without checking that there is one.
    m_model = model;
    // The button's parent doubles as the "already laid out" mark: addWidget() below makes this
    // view the parent, so the branch runs once.
    if (!m_button->parentWidget()) {
        setFixedSize(kSide, kSide);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_button, 0, Qt::AlignCenter);
        updateButton();
        // A target set by the row before keeps the button.
        if (!m_button->hasTarget()) {
            connect(m_button, &QAbstractButton::clicked, this,
                    &LockerActivityAccessoryView::didTappedActivityButton);
        }
        return;
    }
    updateButton();
}

void LockerActivityAccessoryView::updateButton() {
    m_button->setIcon(m_model->image ? cloudSyncImage(*m_model->image) : QIcon());
    m_button->updateAppearance();
    const auto& info = m_model->info;
    // Missing info counts as 0, and values outside the range are cut, so 130 becomes 100.
    m_button->setProgress(std::clamp(info ? info->progress() : 0, 0, 100));
    m_button->setVisible(info && info->configVersion() == ConfigVersion::v1);
}

void LockerActivityAccessoryView::didTappedActivityButton() {
    if (const auto delegate = m_delegate.lock()) {
        delegate->activityButtonTapped(*m_button);
    }
}

}  // namespace cofferix
