#include "shell/updates/BuildVersionView.h"

#include <QHBoxLayout>

#include "uikit/controls/BuildVersionLabel.h"

namespace cofferix {

BuildVersionView::BuildVersionView(QWidget* parent)
    : QWidget(parent), m_label(new uikit::BuildVersionLabel(this)) {
    setObjectName(QStringLiteral("buildVersionView"));
    m_label->setObjectName(QStringLiteral("buildVersionLabel"));
    // The bottom inset holds the label inside the view (a bottom edge 4 past the view's would
    // cut the text off).
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 4, 4, 4);
    layout->addWidget(m_label);
}

}  // namespace cofferix
