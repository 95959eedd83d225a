#pragma once

#include <QWidget>
#include <optional>

#include "cloudsync/quota/QuotaUsageViewModel.h"

namespace cofferix {

// The quota bar: a horizontal gradient over its whole bounds; nothing drawn without colours.
class QuotaGradientView : public QWidget {
    Q_OBJECT
public:
    explicit QuotaGradientView(QWidget* parent = nullptr);

    const std::optional<QuotaGradientColor>& gradientColor() const { return m_gradientColor; }
    void setGradientColor(std::optional<QuotaGradientColor> colors);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QuotaGradientColor> m_gradientColor;
};

// The track of the quota bar, white at 10 %, with the bar as long as the used share.
class QuotaProgressView : public QWidget {
    Q_OBJECT
public:
    explicit QuotaProgressView(QWidget* parent = nullptr);
    ~QuotaProgressView() override;

    // Made with the view, placed inside it by the first updateBar().
    QuotaGradientView* progressView() const { return m_progressView; }
    // The used share in percent, 0 to 100; the bar follows at the next updateBar().
    double progress() const { return m_progress; }
    void setProgress(double progress) { m_progress = progress; }

    // The bar's length from the progress and the view's width, and its level's colours.
    void updateBar();
    void applyColors(QuotaUsageViewModel::Level level);

    // Behind the bar once colours are applied.
    static QColor trackColor();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QuotaGradientView* m_progressView;
    double m_progress = 0;
    // The track is drawn once the colours have been applied.
    bool m_showsTrack = false;
};

}  // namespace cofferix
