#include <gtest/gtest.h>

#include "CofferixFinderExtension/FinderSync.h"
#include "shell/opening/OpenRequestRouting.h"

namespace cofferixfinder {
namespace {

struct Row {
    const char* what;
    QList<QByteArray> paths;
    friend void PrintTo(const Row& row, std::ostream* out) { *out << row.what; }
};

class HandOverURL : public ::testing::TestWithParam<Row> {};

// The receiver's own parser gives every path back as it was.
TEST_P(HandOverURL, TheApplicationsParserGetsEveryPathBackExactly) {
    const QList<QByteArray>& paths = GetParam().paths;
    const QUrl url = FinderSync::handOverURL(paths);
    ASSERT_TRUE(url.isValid());
    const QString text = url.toString(QUrl::FullyEncoded);
    EXPECT_EQ(cofferix::routeOf({text}, false), cofferix::OpenRoute::folderConversion);
    const std::optional<QStringList> received = cofferix::conversionPaths(text);
    ASSERT_TRUE(received) << text.toStdString();
    ASSERT_EQ(received->size(), paths.size()) << text.toStdString();
    for (int i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(received->at(i).toUtf8(), paths[i]) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HandOverURL,
    ::testing::Values(Row{"blank", {"/home/a/my folder"}}, Row{"ampersand", {"/home/a/x&y"}},
                      Row{"equals", {"/home/a/x=y"}}, Row{"hash", {"/home/a/x#y"}},
                      Row{"escape", {"/home/a/100%41"}}, Row{"plus", {"/home/a/a+b"}},
                      Row{"umlaut", {"/home/a/\xc3\xbc"}}, Row{"newline", {"/home/a/x\ny"}},
                      Row{"several", {"/home/a/1", "/home/a/2 & 3", "/home/a/%2B"}}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.what); });

// The application reads paths as UTF-8 text; the URL itself carries any byte as it is.
TEST(HandOverURLBytes, ANameThatIsNotUTF8TravelsAsItsBytes) {
    const QByteArray path = "/home/a/caf\xe9";
    const QString text = FinderSync::handOverURL({path}).toString(QUrl::FullyEncoded);
    EXPECT_EQ(text, QStringLiteral("cofferix://new?url%5B0%5D=%2Fhome%2Fa%2Fcaf%E9"));
    const std::optional<QString> query = cofferix::splitURL(text).query;
    ASSERT_TRUE(query);
    EXPECT_EQ(QByteArray::fromPercentEncoding(query->section(QLatin1Char('='), 1).toLatin1()),
              path);
}

TEST(HandOverURLNames, ElevenPathsAreNumberedInDecimalInTheirOrder) {
    QList<QByteArray> paths;
    QStringList expected;
    for (int i = 0; i < 11; ++i) {
        paths << "/home/a/" + QByteArray::number(i);
        expected << QStringLiteral("url[%1]").arg(i);
    }
    const QString text = FinderSync::handOverURL(paths).toString(QUrl::FullyEncoded);
    QStringList names;
    QStringList values;
    for (const cofferix::QueryItem& item : cofferix::queryItems(*cofferix::splitURL(text).query)) {
        names << item.name;
        values << item.value.value_or(QString());
    }
    EXPECT_EQ(names, expected);
    EXPECT_EQ(values.last(), QStringLiteral("/home/a/10"));
    EXPECT_EQ(cofferix::conversionPaths(text)->size(), 11);
}

TEST(HandOverURLNames, NoPathsGiveTheBareConversionURL) {
    const QUrl url = FinderSync::handOverURL({});
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QStringLiteral("cofferix://new?"));
    EXPECT_EQ(cofferix::conversionPaths(url.toString(QUrl::FullyEncoded)), QStringList());
}

TEST(ConvertAction, OpensOnlyASelectionList) {
    QStringList opened;
    const FinderSync finder([&](const QString& url) { opened << url; });
    finder.convertAction(std::nullopt);
    EXPECT_TRUE(opened.isEmpty());
    finder.convertAction(QList<QByteArray>{});
    finder.convertAction(QList<QByteArray>{"/home/a/b c"});
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("cofferix://new?"),
                           QStringLiteral("cofferix://new?url%5B0%5D=%2Fhome%2Fa%2Fb%20c")}));
}

}  // namespace
}  // namespace cofferixfinder
