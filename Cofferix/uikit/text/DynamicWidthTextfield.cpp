/*
 * Shows an item's name as wrapped text and, while it is edited, lays a line edit over it.
 * setEditable(true) creates that editor; Return, Escape or a loss of focus leads to endEditing(),
 * which checks the name, drops the editor and lets finishRename() offer the new URL to the owner.
 * m_realStringValue holds the full name and m_shownText the text drawn, which
 * truncateTitleIfNeeded() may shorten. Clicks go through the scheduler when they have to wait for
 * a possible double-click.
 */
#include "uikit/text/DynamicWidthTextfield.h"

#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QtMath>
#include <chrono>

#include "uikit/shell/KitServices.h"
#include "uikit/support/Scheduler.h"
#include "uikit/text/ItemNames.h"

namespace uikit {
namespace {

constexpr int kUnbounded = 1 << 24;

// The UTF-16 offsets at which user-perceived characters start, and the end.
QList<int> graphemeBoundaries(const QString& text) {
    QList<int> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int at = 0; at >= 0; at = finder.toNextBoundary()) {
        boundaries << at;
    }
    if (boundaries.isEmpty() || boundaries.back() != text.size()) {
        boundaries << int(text.size());
    }
    return boundaries;
}

QTextOption wrapping() {
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The comparison is case-sensitive. A URL that is not a local file has an empty local path and so
// is no locker.
bool isLocker(const QUrl& url) {
    return url.toLocalFile().endsWith(QLatin1String(".locker"));
}

}  // namespace

// The scheduler is not owned: one passed in must live as long as the field uses it.
DynamicWidthTextfield::DynamicWidthTextfield(QWidget* parent, Scheduler* scheduler)
    : QWidget(parent), m_scheduler(scheduler ? scheduler : &MainThreadScheduler::shared()) {
    setObjectName(QStringLiteral("DynamicWidthTextfield"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

DynamicWidthTextfield::~DynamicWidthTextfield() {
    // The editor is a child, deleted by the base class after this class's members are gone, so its
    // events must stop coming here first.
    if (m_editor) {
        m_editor->removeEventFilter(this);
    }
}

QString DynamicWidthTextfield::stringValue() const {
    return m_editor ? m_editor->text() : m_shownText;
}

void DynamicWidthTextfield::setStringValue(const QString& value) {
    if (m_editor) {
        m_editor->setText(value);
    }
    // The full name goes into m_shownText before truncateTitleIfNeeded(), which measures that text
    // and shortens it only if it does not fit.
    m_shownText = value;
    m_realStringValue = value;
    setToolTip(value);
    updateGeometry();
    truncateTitleIfNeeded();
    update();
}

// Switching off discards the editor without a rename; its filter goes first so that losing focus
// cannot start one. Switching on while an editor exists keeps the text typed so far. Only this
// method changes m_isBeingEdited: endEditing() removes the editor but leaves the flag set.
void DynamicWidthTextfield::setEditable(bool editable) {
    m_isBeingEdited = editable;
    if (!editable) {
        if (m_editor) {
            m_editor->removeEventFilter(this);
            m_editor->deleteLater();
            m_editor = nullptr;
        }
        updateGeometry();
        return;
    }
    m_shownText = m_realStringValue;
    if (!m_editor) {
        m_editor = new QLineEdit(m_realStringValue, this);
        m_editor->setObjectName(QStringLiteral("fieldEditor"));
        m_editor->setFrame(false);
        m_editor->setAlignment(Qt::AlignHCenter);
        m_editor->setGeometry(rect());
        m_editor->installEventFilter(this);
        connect(m_editor, &QLineEdit::returnPressed, this, [this] { endEditing(); });
        connect(m_editor, &QLineEdit::textEdited, this, [this] { updateGeometry(); });
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_editor->show();
        m_editor->setFocus();
    }
    updateGeometry();
}

void DynamicWidthTextfield::selectText() {
    if (!m_editor) {
        return;
    }
    m_editor->selectAll();
    if (onTextSelectInEditingMode) {
        onTextSelectInEditingMode();
    }
}

void DynamicWidthTextfield::setTitle(const QUrl& from) {
    const bool withExtension = KitServices::settings().shouldShowFileExtension() && !isLocker(from);
    setStringValue(withExtension ? QFileInfo(from.toLocalFile()).fileName() : baseName(from));
}

void DynamicWidthTextfield::setDataSource(
    std::unique_ptr<DynamicWidthTextFieldDataSourceProtocol> dataSource) {
    m_dataSource = std::move(dataSource);
}

DynamicWidthTextFieldDataSourceProtocol& DynamicWidthTextfield::dataSource() {
    if (!m_dataSource) {
        m_dataSource = std::make_unique<DynamicWidthTextFieldDataSource>();
    }
    return *m_dataSource;
}

int DynamicWidthTextfield::lineHeight() const {
    return fontMetrics().boundingRect(QRect(0, 0, kUnbounded, kUnbounded), 0, m_shownText).height();
}

// Uses the same font and wrapping as paintEvent(), so that the measured height matches what is
// drawn; change both together. Fractions round up: two lines of 15.2 need 31.
int DynamicWidthTextfield::neededHeight(const QString& text, int width) const {
    QTextLayout layout(text, font());
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return qCeil(height);
}

QSize DynamicWidthTextfield::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    if (m_isBeingEdited && m_editor) {
        const QString text = m_editor->text();
        return {metrics.horizontalAdvance(text) + kMinWidth, metrics.height() + kMinWidth};
    }
    return {metrics.horizontalAdvance(m_shownText), qMax(metrics.height(), lineHeight())};
}

// The editor is a single line, so while editing the height does not depend on the width.
int DynamicWidthTextfield::heightForWidth(int width) const {
    if (m_isBeingEdited) {
        return sizeHint().height();
    }
    return neededHeight(m_shownText, width);
}

// Keeps the last eight characters and shortens the head one character at a time, taking the
// longest head that fits. For "abcdefghijkl" (12 characters) the tail is "efghijkl" and the tries
// are "abc...efghijkl", "ab...efghijkl" and "a...efghijkl". If none fits, the last one stays.
// Lengths are counted in graphemes.
void DynamicWidthTextfield::truncateTitleIfNeeded() {
    const int line = lineHeight();
    if (m_isBeingEdited) {
        return;
    }
    const QList<int> boundaries = graphemeBoundaries(m_realStringValue);
    const int count = m_realStringValue.isEmpty() ? 0 : int(boundaries.size()) - 1;
    if (count < 9 || height() <= line) {
        return;
    }
    const int limit = kMaxLines * line;
    // With nine characters or fewer the loop below has no step to take: one head character and the
    // tail already make nine.
    if (neededHeight(m_shownText, width()) <= limit || count < 10) {
        return;
    }
    const QString tail = m_realStringValue.mid(boundaries[count - kTruncatedTailCharsCount]);
    for (int i = 1; i <= count - 9; ++i) {
        const int headLength = count - kTruncatedTailCharsCount - i;
        m_shownText = m_realStringValue.left(boundaries[headLength]) + QStringLiteral("...") + tail;
        if (neededHeight(m_shownText, width()) <= limit) {
            break;
        }
    }
    update();
}

void DynamicWidthTextfield::paintEvent(QPaintEvent*) {
    // The editor covers the field and draws the text itself.
    if (m_editor) {
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QTextLayout layout(m_shownText, font());
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width());
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    layout.draw(&painter, QPointF(0, 0));
}

void DynamicWidthTextfield::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_editor) {
        // No layout manages the editor, so it has to follow the field's size by hand.
        m_editor->setGeometry(rect());
    }
    truncateTitleIfNeeded();
}

void DynamicWidthTextfield::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (m_leftDoubleClickEnabled) {
        holdClick();
    } else if (onClick) {
        onClick();
    }
}

void DynamicWidthTextfield::holdClick() {
    // A press that did not make a double-click ends the wait of the click before it.
    releaseHeldClick();
    m_clickHeld = true;
    // The number tells a timer whether its click is still the latest. If press 1 is followed by
    // press 2, the second releases the first and sets the number to 2; the timer of press 1 then
    // finds 1 and does nothing.
    const quint64 held = ++m_lastHeldClick;
    const std::chrono::milliseconds interval(
        QGuiApplication::styleHints()->mouseDoubleClickInterval());
    m_scheduler->schedule(interval, this, [this, held] {
        if (held == m_lastHeldClick) {
            releaseHeldClick();
        }
    });
}

void DynamicWidthTextfield::releaseHeldClick() {
    if (!m_clickHeld) {
        return;
    }
    // Cleared before the callback, so that a call back into this field cannot deliver the same
    // click twice.
    m_clickHeld = false;
    if (onClick) {
        onClick();
    }
}

void DynamicWidthTextfield::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_leftDoubleClickEnabled || event->button() != Qt::LeftButton) {
        // The second press of two quick clicks, taken as the click it is.
        mousePressEvent(event);
        return;
    }
    m_clickHeld = false;  // the held click was the first half of this one
    if (onLeftDoubleClick) {
        onLeftDoubleClick();
    }
}

// Watches the editor for Escape and loss of focus. Escape is taken only with a valid URL, since
// the old title is derived from it; otherwise the key goes on to the editor.
bool DynamicWidthTextfield::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_editor) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_url.isValid()) {
        // Puts the old title into the editor first, so endEditing() works from that name and not
        // from the typed one.
        setTitle(m_url);
        endEditing();
        setEditable(false);
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // A sheet or menu over the window leaves the editor the window's focus: editing goes on.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            !endEditing()) {
            keepEditorFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The guarded pointer becomes null if the editor is deleted before the task runs, and the
// comparison drops the request if editing has ended or a new editor has taken its place.
void DynamicWidthTextfield::keepEditorFocus() {
    // Not from inside the focus change itself, which would finish after it.
    QPointer<QLineEdit> editor = m_editor;
    m_scheduler->schedule(std::chrono::milliseconds(0), editor, [this, editor] {
        if (editor && editor == m_editor) {
            editor->setFocus(Qt::OtherFocusReason);
        }
    });
}

bool DynamicWidthTextfield::textShouldEndEditing() {
    if (!KitServices::fileNameRules().hasForbiddenFileNameCharacters(stringValue())) {
        return true;
    }
    if (auto* delegate = m_delegate.get()) {
        delegate->invalidCharactersEntered();
    }
    return false;
}

bool DynamicWidthTextfield::endEditing() {
    if (!m_editor) {
        return true;
    }
    if (!textShouldEndEditing()) {
        return false;
    }
    // m_editor is cleared and the filter removed before hide(), whose focus change would otherwise
    // lead back into this method. The typed text moves to m_shownText, where stringValue() finds
    // it once there is no editor. Deletion is deferred because the call may come from the editor's
    // own signal or event.
    QLineEdit* editor = m_editor;
    m_editor = nullptr;
    editor->removeEventFilter(this);
    m_shownText = editor->text();
    editor->hide();
    editor->deleteLater();
    finishRename();
    return true;
}

// The locker test comes first, so a ".locker" path follows the locker rule even if it is a
// directory. isDir() asks the disk; a path that does not exist is treated as a file.
QUrl DynamicWidthTextfield::targetURL(const QUrl& url) const {
    auto& source = const_cast<DynamicWidthTextfield*>(this)->dataSource();
    const QString name = stringValue();
    if (isLocker(url)) {
        return source.lockerTargetURL(url, name);
    }
    const QFileInfo info(url.toLocalFile());
    return info.isDir() ? source.directoryTargetURL(url, name) : source.fileTargetURL(url, name);
}

// Expects the editor to be gone already. onDidEndEditing runs even without a URL and before the
// target is worked out, so text it sets counts as the new name. The callbacks must not delete the
// field directly, as this method goes on using it.
void DynamicWidthTextfield::finishRename() {
    if (onDidEndEditing) {
        onDidEndEditing();
    }
    if (!m_url.isValid()) {
        return;
    }
    const QUrl newUrl = targetURL(m_url);
    if (isSameLocation(newUrl, m_url) || stringValue().isEmpty()) {
        setTitle(m_url);
    } else if (onTitleRename) {
        // The owner may keep the refusal callback and call it after the field is gone, hence the
        // guarded pointer. `old` is a copy, so a setUrl() in the meantime does not change which
        // title comes back.
        QPointer<DynamicWidthTextfield> self(this);
        const QUrl old = m_url;
        onTitleRename(old, newUrl, [self, old] {
            if (self) {
                self->setTitle(old);
            }
        });
    }
    updateGeometry();
}

}  // namespace uikit
