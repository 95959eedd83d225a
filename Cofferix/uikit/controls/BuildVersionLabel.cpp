/*
 * Sets the font, text and colour once in the constructor, so the label needs no further calls.
 */
#include "uikit/controls/BuildVersionLabel.h"

#include <QCoreApplication>

#include "uikit/style/Fonts.h"
#include "uikit/style/Palette.h"

namespace uikit {

BuildVersionLabel::BuildVersionLabel(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFont(systemFont(16, FontWeight::Bold));
    // Read once: a version given to the application later does not reach a label already built.
    setText(QStringLiteral("Build: ") + buildVersion());
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, PlatformColors::systemRed());
    setPalette(colors);
}

QString BuildVersionLabel::buildVersion() {
    return QCoreApplication::instance() ? QCoreApplication::applicationVersion() : QString();
}

}  // namespace uikit
