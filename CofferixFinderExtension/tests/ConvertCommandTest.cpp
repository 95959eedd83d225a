#include <gtest/gtest.h>

#include "RecordingOpener.h"
#include "shell/opening/OpenRequestRouting.h"

namespace {

// What the application gets from the URL the desktop's opener was handed.
QStringList received(const QString& url) {
    return cofferix::conversionPaths(url).value_or(QStringList{QStringLiteral("<no query>")});
}

TEST(ConvertCommand, TheSelectedPathsReachTheOpenerInOneURLInTheirOrder) {
    RecordingOpener desktop;
    const QStringList paths = {desktop.home() + QStringLiteral("/a b&c"),
                               desktop.home() + QStringLiteral("/100%41"),
                               desktop.home() + QStringLiteral("/\u00fc")};
    EXPECT_EQ(desktop.run(kHelper, paths, desktop.environment()), 0);
    EXPECT_EQ(received(desktop.waitForCall()), paths);
}

TEST(ConvertCommand, URIsOfANautilusSelectionReachTheOpener) {
    RecordingOpener desktop;
    QProcessEnvironment environment = desktop.environment();
    const QByteArray home = QUrl::fromLocalFile(desktop.home()).toEncoded();
    environment.insert("NAUTILUS_SCRIPT_SELECTED_URIS",
                       QString::fromUtf8(home + "/two%0Alines\n" + home + "/plain%20folder\n"));
    EXPECT_EQ(desktop.run(kHelper, {QStringLiteral("--from-uris")}, environment), 0);
    EXPECT_EQ(received(desktop.waitForCall()),
              (QStringList{desktop.home() + QStringLiteral("/two\nlines"),
                           desktop.home() + QStringLiteral("/plain folder")}));
}

// A name that is not UTF-8, passed as the file manager's bytes (through the shell's printf).
TEST(ConvertCommand, ANameThatIsNotUTF8ReachesTheOpenerAsItsBytes) {
    RecordingOpener desktop;
    EXPECT_EQ(desktop.run(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf \"$1\")\""),
                           kHelper, desktop.home() + QStringLiteral("/caf\\351")},
                          desktop.environment()),
              0);
    EXPECT_TRUE(desktop.waitForCall().endsWith(QStringLiteral("%2Fcaf%E9")));
}

struct Refused {
    const char* what;
    QStringList arguments;
    QByteArray uris;  // for --from-uris
    friend void PrintTo(const Refused& row, std::ostream* out) { *out << row.what; }
};

class ConvertCommandRefuses : public ::testing::TestWithParam<Refused> {};

// Nothing opened, one line on standard error, status 1.
TEST_P(ConvertCommandRefuses, AWholeSelectionWithOneBadEntry) {
    RecordingOpener desktop;
    QProcessEnvironment environment = desktop.environment();
    QStringList arguments;
    for (const QString& argument : GetParam().arguments) {
        arguments << QString(argument).replace(QStringLiteral("<home>"), desktop.home());
    }
    if (!GetParam().uris.isNull()) {
        environment.insert(
            "NAUTILUS_SCRIPT_SELECTED_URIS",
            QString::fromUtf8(GetParam().uris).replace(QStringLiteral("<home>"), desktop.home()));
    }
    QByteArray errors;
    EXPECT_EQ(desktop.run(kHelper, arguments, environment, &errors), 1);
    EXPECT_EQ(errors.count('\n'), 1) << errors.data();
    EXPECT_TRUE(errors.startsWith("cofferix-convert: ")) << errors.data();
    EXPECT_TRUE(desktop.calls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Selections, ConvertCommandRefuses,
    ::testing::Values(
        Refused{"system_folder", {"<home>/a", "/etc"}, {}},
        Refused{"relative", {"<home>/a", "notes"}, {}},
        Refused{"escaping_by_dots", {"/home/../etc"}, {}},
        Refused{"other_scheme", {"--from-uris"}, "file://<home>/a\nsftp://host/home/a/b\n"},
        Refused{"other_host", {"--from-uris"}, "file://elsewhere.example/home/a/b\n"},
        Refused{"bad_escape", {"--from-uris"}, "file://<home>/a%4\n"},
        Refused{"outside_the_homes", {"--from-uris"}, "file:///etc/passwd\n"},
        Refused{"no_selection", {"--from-uris"}, {}}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.what); });

}  // namespace
