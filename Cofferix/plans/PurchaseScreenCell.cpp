/*
 * Builds one row, an icon beside two stacked texts, and fills it from a record. The constructor
 * fixes the sizes and the layout; configure supplies the content and can run again, since it
 * replaces both texts and the icon.
 */
#include "plans/PurchaseScreenCell.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "uikit/controls/LockerLabel.h"
#include "uikit/style/LockerLabelDTO.h"

namespace cofferix {

namespace {

// The text in the style's system font and colour, left aligned, its lines at most
// kMaximumLineHeight apart.
void setAttributedText(uikit::LockerLabel& label, const QString& text,
                       const uikit::LockerLabelDTO& style) {
    const QFont font = uikit::systemFont(style.fontSize, style.weight);
    label.setFont(font);
    label.setTextColor(style.fontColor);
    label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const qreal lineHeight =
        std::min(PurchaseScreenCell::kMaximumLineHeight, QFontMetricsF(font).lineSpacing());
    label.setTextFormat(Qt::RichText);
    // The label reads rich text, so the text is escaped to show markup characters literally. It is
    // inserted last, so a %1 inside it is not taken for a placeholder.
    label.setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                      .arg(lineHeight)
                      .arg(text.toHtmlEscaped()));
}

}  // namespace

PurchaseScreenCell::PurchaseScreenCell(QWidget* parent)
    : QWidget(parent),
      m_titleLabel(uikit::LockerLabel::makeWrapping(this)),
      m_subtitleLabel(uikit::LockerLabel::makeWrapping(this)),
      m_icon(new QLabel(this)) {
    setObjectName(QStringLiteral("PurchaseScreenCell"));
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setFixedSize(kIconSize, kIconSize);
    m_icon->setScaledContents(true);
    setFixedHeight(kHeight);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    // Equal stretches above and below keep the two texts centred in the fixed height.
    texts->addStretch();
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_subtitleLabel);
    texts->addStretch();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
}

void PurchaseScreenCell::configure(const PurchaseScreenDTO& dto) {
    const uikit::LockerLabelDTO titleStyle = uikit::LockerLabelDTO::regular14White85();
    m_titleLabel->configure(dto.title, titleStyle);
    // Runs after configure so that its font, colour, alignment and capped line height are the ones
    // that stay.
    setAttributedText(*m_titleLabel, dto.title, titleStyle);
    setAttributedText(*m_subtitleLabel, dto.subtitle, uikit::LockerLabelDTO::regular12White60());
    m_subtitleLabel->show();
    QPixmap icon = QPixmap::fromImage(dto.icon);
    if (!icon.isNull()) {
        // Makes the pixmap 32 logical units wide: 64 pixels / 32 gives a ratio of 2. A null pixmap
        // has width 0 and would give a ratio of 0, hence the check.
        icon.setDevicePixelRatio(qreal(icon.width()) / kIconSize);
    }
    m_icon->setPixmap(icon);
}

}  // namespace cofferix
