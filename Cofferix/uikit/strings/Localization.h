#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QWidget;

namespace uikit {

// The application's default string table: localisation key -> text. Loaded from the kit's
// resources; tests may install their own.
class StringTable {
public:
    static StringTable& main();

    // The text of `key`, or the key itself when the table has none (a missing translation shows
    // the key).
    QString text(const QString& key) const;
    void replace(QHash<QString, QString> entries) { m_entries = std::move(entries); }
    // Adds another table's entries; a key already present keeps its text.
    void add(const QHash<QString, QString>& entries);
    // Adds the entries of a JSON object file (a resource path too); false when it does not read.
    [[nodiscard]] bool addFromFile(const QString& path);
    // Back to the kit's own table.
    void restoreDefault();

private:
    StringTable();
    QHash<QString, QString> m_entries;
};

QString localizedString(const QString& key);

// Fills a translated format: each "%@" takes the next argument, "%%" is a percent sign, and
// anything else (also other printf specifiers a translation may hold) stays as written. An
// argument is inserted as it is, so its own text is never read as a format; "%@" tokens beyond
// the arguments stay visible.
QString formatLocalized(const QString& format, const QStringList& arguments);

// The singular ("_one", count 1) or plural ("_few", any other count) form of `key`, filled with
// `arguments` as formatLocalized does.
QString pluralLocalizedString(const QString& key, int count, const QStringList& arguments = {});

// Shows the translation of `key` in a label or text field.
void setLocalizedString(QLabel* label, const QString& key);
void setLocalizedString(QLineEdit* field, const QString& key);

// Forms name keys instead of texts through the dynamic property "localizedString" on labels and
// line edits; this replaces each such widget's text below (and including) `root` by the
// translation.
void applyLocalizedStrings(QWidget* root);

}  // namespace uikit
