#pragma once

#include <QWidget>

namespace uikit {

// The dark backing with curved corners, a fine border and a thin light edge below, drawn
// behind a text field. Only a view set up from a form (`awakeFromForm`) is styled.
class LinkTextfieldBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit LinkTextfieldBackgroundView(QWidget* parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    // Applies the style over the current bounds, which it keeps.
    void awakeFromForm();
    bool isStyled() const { return !m_styledBounds.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_cornerRadius = 5;
    QRectF m_styledBounds;
};

}  // namespace uikit
