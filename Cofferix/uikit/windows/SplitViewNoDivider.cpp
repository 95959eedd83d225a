#include "uikit/windows/SplitViewNoDivider.h"

#include <QPainter>

#include "uikit/style/Palette.h"
#include "uikit/windows/SplitViewSettings.h"

namespace uikit {

namespace {

class ThinHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), SplitViewNoDivider::dividerColor());
    }
};

}  // namespace

SplitViewNoDivider::SplitViewNoDivider(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setHandleWidth(m_thickness);
    setChildrenCollapsible(false);
    SplitViewSettings& settings = SplitViewSettings::shared();
    applyMouseSetting(settings.shouldEnableDividers());
    connect(&settings, &SplitViewSettings::shouldEnableDividersChanged, this,
            &SplitViewNoDivider::applyMouseSetting);
}

QColor SplitViewNoDivider::dividerColor() {
    return Palette::black();
}

QSplitterHandle* SplitViewNoDivider::createHandle() {
    return new ThinHandle(orientation(), this);
}

void SplitViewNoDivider::applyMouseSetting(bool enabled) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
    if (!enabled) {
        unsetCursor();
    }
}

}  // namespace uikit
