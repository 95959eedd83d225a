#pragma once

#include <QString>
#include <QTextEdit>
#include <functional>
#include <optional>

#include "uikit/style/LockerLabelDTO.h"

namespace uikit {

// A short styled text in which chosen phrases are links with callbacks of their own; a click
// elsewhere in the text can run a separate callback. Phrases are found by search, so a localised
// sentence can carry localised link phrases.
class InteractiveTextView : public QTextEdit {
    Q_OBJECT
public:
    // One occurrence of a link phrase; equal by phrase and range.
    struct ClickableTarget {
        QString text;
        std::function<void()> handler;
        int location = 0;  // UTF-16 units
        int length = 0;
        LockerLabelDTO dto;

        bool contains(int index) const { return location <= index && index < location + length; }
        bool operator==(const ClickableTarget& other) const {
            return text == other.text && location == other.location && length == other.length;
        }
    };

    explicit InteractiveTextView(QWidget* parent = nullptr);

    // An absent or empty title hides the view and changes nothing else.
    void setup(const std::optional<QString>& title, const LockerLabelDTO& dto);
    // Makes every occurrence of `text` a link running `handler`; all links take the colour of
    // the latest call. The view must hold a text already.
    void setLinkText(const QString& text, const LockerLabelDTO& dto, std::function<void()> handler);

    const QList<ClickableTarget>& targets() const { return m_targets; }
    QColor linkColor() const { return m_linkColor; }
    // The colour the text shows at a UTF-16 index.
    QColor colorAt(int index) const;

    std::function<void()> onRegularTextClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool clickedOnLink(int index);
    const ClickableTarget* targetAt(int index) const;

    QList<ClickableTarget> m_targets;
    QColor m_linkColor;
};

}  // namespace uikit
