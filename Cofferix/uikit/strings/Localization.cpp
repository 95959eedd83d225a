#include "uikit/strings/Localization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "uikit/support/KitImages.h"

namespace uikit {

namespace {

constexpr char kKeyProperty[] = "localizedString";

std::optional<QHash<QString, QString>> readTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QHash<QString, QString> entries;
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = table.begin(); it != table.end(); ++it) {
        entries.insert(it.key(), it.value().toString());
    }
    return entries;
}

QHash<QString, QString> loadDefaultTable() {
    KitImages::registerResources();
    return readTable(QStringLiteral(":/uikit/strings/Localizable.json"))
        .value_or(QHash<QString, QString>());
}

}  // namespace

StringTable::StringTable() : m_entries(loadDefaultTable()) {}

void StringTable::restoreDefault() {
    m_entries = loadDefaultTable();
}

void StringTable::add(const QHash<QString, QString>& entries) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!m_entries.contains(it.key())) {
            m_entries.insert(it.key(), it.value());
        }
    }
}

bool StringTable::addFromFile(const QString& path) {
    const std::optional<QHash<QString, QString>> entries = readTable(path);
    if (entries) {
        add(*entries);
    }
    return entries.has_value();
}

StringTable& StringTable::main() {
    static StringTable table;
    return table;
}

QString StringTable::text(const QString& key) const {
    return m_entries.value(key, key);
}

QString localizedString(const QString& key) {
    return StringTable::main().text(key);
}

QString formatLocalized(const QString& format, const QStringList& arguments) {
    QString result;
    result.reserve(format.size());
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const bool token = format[i] == u'%' && i + 1 < format.size();
        if (token && format[i + 1] == u'@' && next < arguments.size()) {
            result += arguments[next++];
            ++i;
        } else if (token && format[i + 1] == u'%') {
            result += u'%';
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

QString pluralLocalizedString(const QString& key, int count, const QStringList& arguments) {
    const QString suffix = count == 1 ? QStringLiteral("_one") : QStringLiteral("_few");
    return formatLocalized(localizedString(key + suffix), arguments);
}

void setLocalizedString(QLabel* label, const QString& key) {
    label->setText(localizedString(key));
}

void setLocalizedString(QLineEdit* field, const QString& key) {
    field->setText(localizedString(key));
}

void applyLocalizedStrings(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QVariant key = widget->property(kKeyProperty);
        if (!key.isValid()) {
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            setLocalizedString(label, key.toString());
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            setLocalizedString(field, key.toString());
        }
    }
}

}  // namespace uikit
