#pragma once

#include <QColor>
#include <QList>

namespace uikit {

using ColorList = QList<QColor>;

// The application's named colours. Each accessor returns the one shared colour of its entry,
// made on first use (thread-safe); an alias returns the very object of the entry it names.
class Palette {
public:
    static const QColor& inactiveFieldBackground();
    static const QColor& activeFieldBackground();
    static const QColor& silver();
    static const QColor& fieldBorder();
    static const QColor& accentPurple();
    static const QColor& primaryGradientStart();  // alias of accentPurple
    static const QColor& primaryGradientEnd();
    static const QColor& selectionPurple();
    static const QColor& linkLavender();
    static const QColor& warningAmber();
    static const QColor& lightAmber();
    static const QColor& quotaWarningGradientStart();  // alias of warningAmber
    static const QColor& quotaWarningGradientEnd();
    static const QColor& errorRed();
    static const QColor& lightRed();
    static const QColor& quotaErrorGradientStart();
    static const QColor& quotaErrorGradientEnd();
    static const QColor& windowGradientTop();
    static const QColor& windowGradientBottom();
    static const QColor& darkGradientStart();
    static const QColor& darkGradientEnd();
    static const QColor& segmentGradientStart();
    static const QColor& segmentGradientEnd();
    static const QColor& preferencesBackground();
    static const QColor& greyButtonBackground();
    static const QColor& brightRed();
    static const QColor& panelBackground();
    static const QColor& hoverIdleBackground();  // alias of panelBackground
    static const QColor& hoverBackground();
    static const QColor& contentBackground();
    static const QColor& graphite();
    static const QColor& toastBackground();
    static const QColor& modalBackground();
    static const QColor& popUpBackground();
    static const QColor& white();
    static const QColor& white85();
    static const QColor& white60();
    static const QColor& white40();
    static const QColor& white30();
    static const QColor& white20();
    static const QColor& white15();
    static const QColor& white10();
    static const QColor& white07();
    static const QColor& white05();
    static const QColor& black();
    static const QColor& black35();
    static const QColor& black20();
    static const QColor& black15();
    static const QColor& black10();

    // The colours in order with their alpha replaced by `alpha` (not multiplied); invalid
    // colours are skipped.
    static ColorList withAlpha(const ColorList& colors, qreal alpha);
};

// The few colours taken from the platform by name rather than from the palette.
class PlatformColors {
public:
    static const QColor& clear();
    static const QColor& black();
    static const QColor& systemRed();
};

}  // namespace uikit
