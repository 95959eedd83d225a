#pragma once

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

namespace uikit {

// The application's drawn check box: a small rounded box in the accent colours with a white
// checkmark. All geometry keeps the proportions of a 14-pixel box at any size.
class LockerCheckbox : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Unchecked = 0, Checked = 1, Disabled = 2 };
    static std::optional<Mode> modeFromRawValue(int raw);
    static QList<Mode> allModes() { return {Mode::Unchecked, Mode::Checked, Mode::Disabled}; }

    struct ModeColor {
        Mode mode;
        QColor start;
        QColor end;
    };
    struct ColorsSet {
        QList<ModeColor> colors;
        // The pair of the first entry of `mode`.
        const ModeColor& of(Mode mode) const;
    };
    struct Checkmark {
        ColorsSet colors;
        qreal lineWidth;
    };
    struct Enclosure {
        ColorsSet backgroundColors;
        qreal cornerRadius;
    };
    struct Style {
        Checkmark checkmark;
        Enclosure enclosure;
    };
    // The one style: made once, shared read-only.
    static const Style& defaultStyle();

    static constexpr int kDefaultSide = 14;

    // A zero frame becomes 14 x 14; the size is then fixed. The clipping corner radius is set
    // here only: width * 3 / 14.
    explicit LockerCheckbox(const QRect& frame = {}, QWidget* parent = nullptr);

    int state() const { return m_state; }
    void setState(int state);
    Mode mode() const;
    qreal layerCornerRadius() const { return m_layerCornerRadius; }
    // Moves and fixes the size (14 x 14 for a zero size).
    void setFrame(const QRect& frame);
    // 1 after 0, 0 after anything else; then `actionTriggered` on the next event-loop pass.
    void toggle();

    // The checkmark's stroke width at the current size.
    qreal checkmarkLineWidth() const;

signals:
    void actionTriggered(LockerCheckbox* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pinSize(QSize size);

    int m_state = 0;
    qreal m_layerCornerRadius = 0;
};

}  // namespace uikit
