/*
 * Decodes a JSON object of string arrays into categories, one per key, and keeps the table read
 * from the remote configuration for the rest of the process.
 */
#include "browser/files/ExtentionsCategory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "remoteconfig/RemoteConfigClient.h"

namespace cofferix {

std::vector<ExtentionsCategory> decodeExtensionCategories(const QString& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject()) {
        return {};
    }
    const QJsonObject object = document.object();
    std::vector<ExtentionsCategory> categories;
    // QJsonObject iterates in key order, so the categories come out sorted by key and not as the
    // text lists them.
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not an array rejects the whole table, including categories already
        // decoded. Inside an array a non-string is merely skipped, so an array of "x" and 1 yields
        // x alone.
        if (!it.value().isArray()) {
            return {};
        }
        ExtentionsCategory category{it.key(), {}};
        for (const QJsonValue& extension : it.value().toArray()) {
            if (extension.isString()) {
                category.extentions.push_back(extension.toString());
            }
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

const std::vector<ExtentionsCategory>& extensionCategories() {
    // The first call fixes the table: a configuration value that changes later is not picked up.
    static const std::vector<ExtentionsCategory> table =
        decodeExtensionCategories(RemoteConfigClient::shared()
                                      .text(QStringLiteral("EXTENSION_CATEGORIES"))
                                      .value_or(QString()));
    return table;
}

}  // namespace cofferix
