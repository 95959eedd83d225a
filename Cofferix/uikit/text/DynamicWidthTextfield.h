#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "uikit/support/WeakRef.h"
#include "uikit/text/DynamicWidthTextFieldDataSource.h"

class QLineEdit;

namespace uikit {

class Scheduler;

// Told when the user tries to end editing with a name holding a forbidden character.
class DynamicWidthTextFieldDelegate {
public:
    virtual ~DynamicWidthTextFieldDelegate() = default;
    virtual void invalidCharactersEntered() = 0;
};

// The title of a file, folder or locker: the item's name, shortened in the middle when it
// would need more than two lines, renamed in place while editable. Ending the editing works out
// the item's new URL and hands old and new URL to the owner, who performs the rename.
class DynamicWidthTextfield : public QWidget {
    Q_OBJECT
public:
    // `scheduler` runs the wait for a double-click (the main-thread timer when null).
    explicit DynamicWidthTextfield(QWidget* parent = nullptr, Scheduler* scheduler = nullptr);
    ~DynamicWidthTextfield() override;

    static constexpr int kMinWidth = 5;  // added to both dimensions while editing
    static constexpr int kMaxLines = 2;
    static constexpr int kTruncatedTailCharsCount = 8;

    // The text the field shows (while editing, the text typed so far).
    QString stringValue() const;
    // Shows a new full name; it is also the tooltip.
    void setStringValue(const QString& value);
    const QString& realStringValue() const { return m_realStringValue; }
    // The text drawn, which may be the shortened name.
    const QString& shownText() const { return m_shownText; }

    bool isBeingEdited() const { return m_isBeingEdited; }
    // Editable puts the full name back and starts editing it.
    void setEditable(bool editable);
    // The editor while editing, else null.
    QLineEdit* fieldEditor() const { return m_editor; }

    const QUrl& url() const { return m_url; }
    void setUrl(const QUrl& url) { m_url = url; }
    // The displayed name of an item: with or without its extension as the settings say, and
    // always without ".locker".
    void setTitle(const QUrl& from);

    void setDataSource(std::unique_ptr<DynamicWidthTextFieldDataSourceProtocol> dataSource);
    void setTextFieldDelegate(DynamicWidthTextFieldDelegate* delegate) { m_delegate = delegate; }
    // While enabled, a left click is held back until a double-click can no longer follow (the
    // platform's double-click interval): a double-click runs only `onLeftDoubleClick`.
    void setLeftDoubleClickEnabled(bool enabled) { m_leftDoubleClickEnabled = enabled; }

    // `actionIfInvalidCharacters` puts the old title back; the owner calls it when it refuses
    // the name.
    std::function<void(const QUrl& old, const QUrl& newUrl,
                       std::function<void()> actionIfInvalidCharacters)>
        onTitleRename;
    std::function<void()> onTextSelectInEditingMode;
    std::function<void()> onDidEndEditing;
    std::function<void()> onClick;
    std::function<void()> onLeftDoubleClick;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Selects the whole name while editing.
    void selectText();
    // Shortens the shown name in the middle when the full one needs more than two lines.
    void truncateTitleIfNeeded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The height `text` needs at `width`, wrapping at words or, for long words, anywhere.
    int neededHeight(const QString& text, int width) const;
    int lineHeight() const;
    bool textShouldEndEditing();
    // False when the name holds a forbidden character: editing goes on.
    bool endEditing();
    // Focus moved away while the name cannot be taken: the editor takes it back.
    void keepEditorFocus();
    void holdClick();
    void releaseHeldClick();
    void finishRename();
    QUrl targetURL(const QUrl& url) const;
    DynamicWidthTextFieldDataSourceProtocol& dataSource();

    QString m_realStringValue;
    QString m_shownText;
    bool m_isBeingEdited = false;
    bool m_leftDoubleClickEnabled = false;
    Scheduler* m_scheduler;
    bool m_clickHeld = false;
    quint64 m_lastHeldClick = 0;
    QUrl m_url;
    QLineEdit* m_editor = nullptr;
    std::unique_ptr<DynamicWidthTextFieldDataSourceProtocol> m_dataSource;
    WeakRef<DynamicWidthTextFieldDelegate> m_delegate;
};

}  // namespace uikit
