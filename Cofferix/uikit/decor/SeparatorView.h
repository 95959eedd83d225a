#pragma once

#include <QWidget>
#include <optional>

namespace uikit {

// A thin line of white at a chosen opacity. Until `setAlpha` runs it has no fill and draws
// nothing, as a separator placed in a form before its opacity is set.
class SeparatorView : public QWidget {
    Q_OBJECT
public:
    explicit SeparatorView(QWidget* parent = nullptr);

    qreal alpha() const { return m_alpha; }
    // Opacity in percent; builds the fill.
    void setAlpha(qreal percent);
    // The fill colour once built.
    const std::optional<QColor>& fillColor() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_alpha = 100;
    std::optional<QColor> m_fill;
};

// A separator of 15 % white, built when created.
class AdjustableSeparatorView : public SeparatorView {
    Q_OBJECT
public:
    explicit AdjustableSeparatorView(const QRect& frame, QWidget* parent = nullptr);
};

}  // namespace uikit
