/*
 * Checks how keys become text: the plural suffix, the filling of %@ places, the fallback for
 * missing keys, and the loading of entries from a JSON file. The tests work on the one shared
 * StringTable, which the fixture swaps for a small known table before each test and restores
 * afterwards. Lookups go through the free functions, which read that table, so they need the swap
 * to have happened first.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "uikit/strings/Localization.h"

using namespace uikit;

namespace {

// Installs a small string table for one test and puts the kit's own back afterwards.
struct TableFixture : ::testing::Test {
    void SetUp() override {
        StringTable::main().replace({
            {QStringLiteral("org_decline_title_one"), QStringLiteral("Decline %@?")},
            {QStringLiteral("org_decline_title_few"), QStringLiteral("Decline these: %@?")},
            {QStringLiteral("greeting"), QStringLiteral("Hello")},
            {QStringLiteral("hostile_one"), QStringLiteral("%s %d %n %1 100%% %@")},
        });
    }
    // main() is shared by the whole test process, so a table left in place would reach the tests
    // that run later.
    void TearDown() override { StringTable::main().restoreDefault(); }
};

}  // namespace

struct PluralCase {
    int count;
    const char* expected;
};

// The parameter comes through WithParamInterface because TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class PluralSuffix : public TableFixture, public ::testing::WithParamInterface<PluralCase> {};

TEST_P(PluralSuffix, PicksTheOneFormOnlyForOne) {
    const PluralCase& c = GetParam();
    EXPECT_EQ(pluralLocalizedString(QStringLiteral("org_decline_title"), c.count,
                                    {QStringLiteral("Acme, Globex")}),
              QString::fromUtf8(c.expected));
}

// Only 1 picks the _one entry. 0, -1 and 21 take _few like 2 does, though some languages use the
// singular for 21.
INSTANTIATE_TEST_SUITE_P(Counts, PluralSuffix,
                         ::testing::Values(PluralCase{1, "Decline Acme, Globex?"},
                                           PluralCase{0, "Decline these: Acme, Globex?"},
                                           PluralCase{2, "Decline these: Acme, Globex?"},
                                           PluralCase{21, "Decline these: Acme, Globex?"},
                                           PluralCase{-1, "Decline these: Acme, Globex?"}),
                         [](const auto& info) {
                             const int count = info.param.count;
                             return count < 0 ? "minus" + std::to_string(-count)
                                              : std::to_string(count);
                         });

TEST_F(TableFixture, AMissingKeyYieldsTheSuffixedKeyItself) {
    // The suffix is added before the lookup, so the key that fails and comes back is "absent_few".
    // It holds no %@, and the argument leaves no trace.
    EXPECT_EQ(pluralLocalizedString(QStringLiteral("absent"), 3, {QStringLiteral("x")}),
              QStringLiteral("absent_few"));
    EXPECT_EQ(localizedString(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
}

// A translation is never a printf format: other specifiers stay as written and an argument's
// own text is never read as a format.
TEST_F(TableFixture, OtherSpecifiersInATranslationAreHarmless) {
    // %@ takes the argument and %% becomes a single %, while %s, %d, %n and %1 remain. The %@
    // inside the argument is not filled again.
    EXPECT_EQ(pluralLocalizedString(QStringLiteral("hostile"), 1, {QStringLiteral("%@ %1 %s")}),
              QStringLiteral("%s %d %n %1 100% %@ %1 %s"));
    // With two places and one argument, the second %@ is left standing.
    EXPECT_EQ(formatLocalized(QStringLiteral("%@ and %@"), {QStringLiteral("one")}),
              QStringLiteral("one and %@"));
}

TEST_F(TableFixture, SettingAKeyShowsItsTextAndReadingGivesTheText) {
    QLabel label;
    label.setObjectName(QStringLiteral("greetingLabel"));
    setLocalizedString(&label, QStringLiteral("greeting"));
    setLocalizedString(&label, QStringLiteral("greeting"));
    EXPECT_EQ(label.text(), QStringLiteral("Hello"));

    QWidget form;
    form.setObjectName(QStringLiteral("form"));
    auto* field = new QLineEdit(&form);
    field->setObjectName(QStringLiteral("greetingField"));
    // The key travels as a dynamic property on the child; applyLocalizedStrings is given only the
    // form, finds the child below it and sets the text.
    field->setProperty("localizedString", QStringLiteral("greeting"));
    applyLocalizedStrings(&form);
    EXPECT_EQ(field->text(), QStringLiteral("Hello"));
}

TEST_F(TableFixture, AFileAddsItsEntriesAndKeepsTheOnesPresent) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("table.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"greeting": "Hi", "farewell": "Bye"})");
    // Closing writes out the buffered bytes; until then the table could read an incomplete file.
    file.close();
    EXPECT_TRUE(StringTable::main().addFromFile(path));
    EXPECT_EQ(localizedString(QStringLiteral("greeting")), QStringLiteral("Hello"));
    EXPECT_EQ(localizedString(QStringLiteral("farewell")), QStringLiteral("Bye"));
    EXPECT_FALSE(StringTable::main().addFromFile(folder.filePath(QStringLiteral("missing.json"))));
}
