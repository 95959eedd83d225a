#pragma once

#include <QString>
#include <QUrl>

namespace uikit {

// Works out the URL an item gets from the name typed into its title field.
class DynamicWidthTextFieldDataSourceProtocol {
public:
    virtual ~DynamicWidthTextFieldDataSourceProtocol() = default;
    virtual QUrl lockerTargetURL(const QUrl& from, const QString& name) const = 0;
    virtual QUrl directoryTargetURL(const QUrl& from, const QString& name) const = 0;
    virtual QUrl fileTargetURL(const QUrl& from, const QString& name) const = 0;
};

class DynamicWidthTextFieldDataSource final : public DynamicWidthTextFieldDataSourceProtocol {
public:
    // Leading and trailing whitespace and full stops go; a name left empty keeps the locker's URL.
    QUrl lockerTargetURL(const QUrl& from, const QString& name) const override;
    // The same trimming; a name left empty keeps the folder's URL too.
    QUrl directoryTargetURL(const QUrl& from, const QString& name) const override;
    // With extensions shown, the typed extension loses its spaces; hidden, the old one is kept.
    QUrl fileTargetURL(const QUrl& from, const QString& name) const override;
};

}  // namespace uikit
