/*
 * Checks how CloudFileModel reads and writes JSON: which members it needs, which it can do
 * without, and that its output reads back as an equal model.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "storage/records/CloudFileModel.h"

namespace cofferix {
namespace {

// Text that does not parse becomes an empty object, so a typing error in a row looks like missing
// members.
std::optional<CloudFileModel> fromText(const char* json) {
    return CloudFileModel::fromJson(QJsonDocument::fromJson(json).object());
}

TEST(CloudFileModelTest, ReadsItsFourMembers) {
    EXPECT_EQ(fromText(R"({"id": "n1", "name": "a.txt", "isSyncing": true, "mtime": 1738311302})"),
              (CloudFileModel{"n1", "a.txt", true, 1738311302}));
    EXPECT_EQ(fromText(R"({"id": "n1", "name": "a.txt", "mtime": 7})"),
              (CloudFileModel{"n1", "a.txt", std::nullopt, 7}));
    EXPECT_EQ(fromText(R"({"id": "n1", "name": "a.txt", "mtime": 7, "lockerId": "ab12"})"),
              (CloudFileModel{"n1", "a.txt", std::nullopt, 7, QStringLiteral("ab12")}));
}

TEST(CloudFileModelTest, RefusesMissingOrMistypedMembers) {
    // Each row breaks one member. A member that may be absent must still have the right type when
    // present, and 7.5 shows that a fractional time is refused, not rounded.
    for (const char* json :
         {R"({"name": "a.txt", "mtime": 7})", R"({"id": "n1", "name": 3, "mtime": 7})",
          R"({"id": "n1", "name": "a.txt", "isSyncing": "yes", "mtime": 7})",
          R"({"id": "n1", "name": "a.txt", "mtime": 7.5})", R"({"id": "n1", "name": "a.txt"})",
          R"({"id": "n1", "name": "a.txt", "mtime": 7, "lockerId": 4})"}) {
        EXPECT_EQ(fromText(json), std::nullopt) << json;
    }
}

TEST(CloudFileModelTest, WritesWhatItReads) {
    for (const CloudFileModel& model :
         {CloudFileModel{"n1", "a.txt", false, 1738311302}, CloudFileModel{"n2", "b", {}, 0},
          CloudFileModel{"n3", "c", true, 5, QStringLiteral("ab12")}}) {
        EXPECT_EQ(CloudFileModel::fromJson(model.toJson()), model);
    }
    // Absent members are left out, not written as null. QJsonObject returns its keys sorted, hence
    // "mtime" before "name".
    const CloudFileModel unsynced{"n2", "b", {}, 0};
    EXPECT_EQ(unsynced.toJson().keys(),
              (QStringList{QStringLiteral("id"), QStringLiteral("mtime"), QStringLiteral("name")}));
}

}  // namespace
}  // namespace cofferix
