#pragma once

#include <QWidget>
#include <memory>

#include "uikit/screens/CallToActionViewItem.h"

namespace uikit {

// The stack spacing of the central column.
constexpr int callToActionStackSpacing = 24;

// A full-window screen showing a centred column of views and optionally a second column in the
// lower part, on the dark screen gradient. The items are read once; new content takes a new screen.
class CallToActionViewController : public QWidget {
    Q_OBJECT
public:
    explicit CallToActionViewController(std::shared_ptr<const CallToActionViewModel> viewModel,
                                        QWidget* parent = nullptr);

    QWidget* centralStack() const { return m_centralStack; }
    // Null while the view model has no bottom items.
    QWidget* bottomStack() const { return m_bottomStack; }
    // The space set after a view of a stack, when one is.
    std::optional<int> customSpacingAfter(QWidget* view) const;

    static constexpr int kSideMargin = 128;
    static constexpr int kCentralRaise = 15;
    static constexpr int kBottomRaise = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeStack(const QList<CallToActionViewItem>& items, int spacing);
    void placeStacks();

    std::shared_ptr<const CallToActionViewModel> m_viewModel;
    QWidget* m_centralStack = nullptr;
    QWidget* m_bottomStack = nullptr;
    QHash<QWidget*, int> m_customSpacing;
};

}  // namespace uikit
