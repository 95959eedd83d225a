// The whole browser sign-in on a desktop of its own: this process is the running Cofferix (its
// main window, the session-bus name), the test browser completes the emulator's page and opens
// the callback with xdg-open, which starts the real program through the desktop entry; that one
// hands the URL over and ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <QAction>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

#include "VexoLogger/Logger.h"
#include "VexoLogger/VexoLogWriter.h"
#include "api/testing/EmulatorAccount.h"
#include "common/CommonError.h"
#include "foundation/AppDependencies.h"
#include "shell/MainWindow.h"
#include "shell/MainWindowAccessProviderProtocol.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/SingleInstance.h"
#include "shell/menus/Menu.h"
#include "signin/LoginService.h"
#include "signin/SigningViewController.h"
#include "storage/keychain/KeychainStringStore.h"
#include "storage/settings/PersistentStorage.h"
#include "uikit/alerts/AlertViewController.h"
#include "uikit/controls/LockerButton.h"
#include "uikit/controls/LockerLabel.h"
#include "uikit/progress/ProgressView.h"

namespace signintest {
namespace {

using namespace cofferix;

// The browser's part and the second program's start take a few seconds on a loaded machine.
constexpr int kSignInMs = 90000;

// The entry the callback starts the program through, and the program on the PATH it names.
void registerDesktopEntry() {
    const QString applications =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    const QString entry = applications + QStringLiteral("/com.cofferix.Cofferix.desktop");
    QFile::remove(entry);
    ASSERT_TRUE(QFile::copy(QStringLiteral(DESKTOP_ENTRY), entry));
    ASSERT_EQ(QProcess::execute(
                  QStringLiteral("xdg-mime"),
                  {QStringLiteral("default"), QStringLiteral("com.cofferix.Cofferix.desktop"),
                   QStringLiteral("x-scheme-handler/cofferix"),
                   QStringLiteral("x-scheme-handler/cofferixauth")}),
              0);
    const QByteArray programs = QFileInfo(QStringLiteral(COFFERIX_PROGRAM)).absolutePath().toUtf8();
    qputenv("PATH", programs + ':' + qgetenv("PATH"));
}

MainWindow* mainWindow() {
    return dependencyResolver().resolve<MainWindowAccessProviderProtocol>()->firstMainWindow();
}

// The emulator's request log after `since` for one path, in order.
std::vector<nlohmann::json> logged(const char* path, std::int64_t since) {
    std::vector<nlohmann::json> entries;
    for (const auto& entry : apitest::loggedRequests(QString::fromLatin1(path), since)) {
        if (entry.value("path", std::string()) == path) {
            entries.push_back(entry);
        }
    }
    return entries;
}

std::string bodyOf(const nlohmann::json& entry) {
    return entry.value("body", nlohmann::json()).is_string() ? entry["body"].get<std::string>()
                                                             : std::string();
}

// The desktop of a browser sign-in: the desktop entry, the test browser as the desktop's browser
// with an account of this case.
class BrowserDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        registerDesktopEntry();
        if (HasFatalFailure()) {
            return;
        }
        m_email = QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        m_password = QUuid::createUuid().toString(QUuid::WithoutBraces);
        qputenv("BROWSER", TEST_BROWSER);
        qputenv("COFFERIX_TEST_BROWSER_CA", apitest::emulator().ca.toUtf8());
        qputenv("COFFERIX_TEST_BROWSER_EMAIL", m_email.toUtf8());
        qputenv("COFFERIX_TEST_BROWSER_PASSWORD", m_password.toUtf8());
        qputenv("COFFERIX_TEST_BROWSER_LOG", m_browserLog.toUtf8());
    }

    void seedAccount() { ASSERT_TRUE(apitest::createWebAccount(m_email, m_password)); }
    QByteArray browserLog() const {
        QFile file(m_browserLog);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_folder;
    const QString m_browserLog = m_folder.filePath(QStringLiteral("browser.log"));
    QString m_email;
    QString m_password;
};

// This process as the running Cofferix: the name on the bus, the launched delegate, the window
// on its sign-in screen.
class RunningCofferix : public BrowserDesktop {
protected:
    void SetUp() override {
        BrowserDesktop::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(m_instance.claim({}), SingleInstance::Outcome::first)
            << "another Cofferix owns the name on this bus";
        QObject::connect(&m_instance, &SingleInstance::openRequested, &m_delegate,
                         [this](const QList<QUrl>& urls) {
                             m_handedOver += urls;
                             m_delegate.open(urls);
                         });
        m_delegate.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return mainWindow() && mainWindow()->findChild<SigningViewController*>(); },
            kSignInMs));
        m_screen = mainWindow()->findChild<SigningViewController*>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_screen->isVisible(); }, kSignInMs));
    }
    void TearDown() override { delete mainWindow(); }

    // Presses the button and waits until the callback came back and the sign-in ended.
    void signInWith(uikit::LockerButton* button) {
        button->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return KeychainStringStore::shared().loadString(KeychainValueKey::renewToken) &&
                       (!m_screen || !m_screen->progressView()->visible());
            },
            kSignInMs))
            << "browser: " << browserLog().toStdString()
            << "alerts: " << alertTitles().toStdString()
            << "\nlog: " << applicationLog().right(4000).toStdString();
    }
    static QString alertTitles() {
        QStringList titles;
        for (const auto* alert : shownAlerts()) {
            titles << alert->titleLabel()->text();
        }
        return titles.join(QStringLiteral("; "));
    }
    // What the browser found in the form it completed: the attempt it signed in to.
    std::string completedAttempt(std::int64_t since) const {
        for (const auto& entry : logged("/signin", since)) {
            const std::string body = bodyOf(entry);
            if (entry.value("method", std::string()) == "POST" &&
                body.find(QUrl::toPercentEncoding(m_email).toStdString()) != std::string::npos) {
                const auto at = body.find("attempt=");
                return at == std::string::npos ? std::string()
                                               : body.substr(at + 8, body.find('&', at) - at - 8);
            }
        }
        return {};
    }

    // The program as the browser starts it, with `url`; its exit code (-1: no normal end). This
    // loop answers its hand-over meanwhile.
    static int startCofferix(const QString& url) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(COFFERIX_PROGRAM), {url});
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kSignInMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    static QByteArray applicationLog() {
        vexo::drainLogs();
        const auto path = vexo::Logger::logFileURL();
        QFile file(path ? QString::fromStdString(path->string()) : QString());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static std::vector<uikit::AlertViewController*> shownAlerts() {
        std::vector<uikit::AlertViewController*> alerts;
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* alert = dynamic_cast<uikit::AlertViewController*>(widget);
                alert && alert->isVisible()) {
                alerts.push_back(alert);
            }
        }
        return alerts;
    }
    // The token exchanges after `since` that carried `account`'s token.
    static std::size_t exchangesOf(const apitest::Account& account, std::int64_t since) {
        std::size_t count = 0;
        for (const auto& entry : logged("/v1/users/oauth/token", since)) {
            count += entry["user_id"] == std::to_string(account.userId) ? 1 : 0;
        }
        return count;
    }

    SingleInstance m_instance{QDBusConnection::sessionBus(), vexo::appLogger()};
    AppDelegate m_delegate;
    QList<QUrl> m_handedOver;
    // The window replaces it once the sign-in is done.
    QPointer<SigningViewController> m_screen;
};

using BrowserSignInEndToEnd = RunningCofferix;

TEST_F(BrowserSignInEndToEnd, LogInThroughTheBrowserAndTheSecondStart) {
    seedAccount();
    const std::int64_t since = apitest::lastLoggedId();
    signInWith(m_screen->loginButton());

    // The second start handed the callback over and ended with 0.
    ASSERT_EQ(m_handedOver.size(), 1);
    EXPECT_EQ(m_handedOver[0].scheme(), QStringLiteral("cofferix"));
    EXPECT_EQ(m_handedOver[0].host(), QStringLiteral("login"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return browserLog().contains("xdg-open status"); }));
    EXPECT_TRUE(browserLog().contains("xdg-open status 0")) << browserLog().toStdString();

    const KeychainStringStore& keychain = KeychainStringStore::shared();
    EXPECT_TRUE(keychain.loadString(KeychainValueKey::token));
    EXPECT_TRUE(keychain.loadString(KeychainValueKey::renewToken));
    EXPECT_FALSE(keychain.loadString(KeychainValueKey::authKey));
    const auto settings = PersistentStorage::shared();
    EXPECT_FALSE(settings->get(defaultsKeys::verifier));
    EXPECT_FALSE(settings->get(defaultsKeys::attemptId));

    // The login POST, the exchange of this attempt, then this account's current user.
    const std::string attempt = completedAttempt(since);
    ASSERT_FALSE(attempt.empty());
    // The browser's first load of this attempt's page; the page request of this program came
    // before it (its body names no attempt: other programs' requests may lie between).
    std::int64_t pageShown = 0;
    for (const auto& entry : logged("/signin", since)) {
        if (entry["method"] == "GET" &&
            entry.value("query", std::string()) == "attempt=" + attempt) {
            pageShown = entry["id"].get<std::int64_t>();
            break;
        }
    }
    std::int64_t pageRequest = 0;
    for (const auto& entry : logged("/v1/users/oauth/login", since)) {
        if (entry["method"] == "POST" && entry["status"] == 200 &&
            entry["id"].get<std::int64_t>() < pageShown) {
            pageRequest = entry["id"].get<std::int64_t>();
        }
    }
    std::int64_t exchange = 0;
    for (const auto& entry : logged("/v1/users/oauth/token", since)) {
        if (entry.value("query", std::string()).find("attempt=" + attempt) != std::string::npos) {
            EXPECT_EQ(entry["method"], "GET");
            EXPECT_EQ(entry["status"], 200);
            exchange = entry["id"].get<std::int64_t>();
        }
    }
    std::int64_t currentUser = 0;
    const auto account = apitest::emulatorCall("GET", "/test/whoami", std::nullopt,
                                               *keychain.loadString(KeychainValueKey::token));
    ASSERT_EQ(account.status, 200);
    const nlohmann::json userId = account.body["user_id"];
    for (const auto& entry : logged("/v2/users/current", since)) {
        if (entry["user_id"] == userId && entry["method"] == "GET") {
            currentUser = entry["id"].get<std::int64_t>();
            break;
        }
    }
    EXPECT_GT(pageRequest, 0);
    EXPECT_GT(exchange, pageShown);
    EXPECT_GT(currentUser, exchange);
}

TEST_F(BrowserSignInEndToEnd, TheSignUpButtonEndsWithRegisterSuccess) {
    // No account yet: the registration form makes it.
    const std::int64_t since = apitest::lastLoggedId();
    signInWith(m_screen->registerButton());
    EXPECT_FALSE(completedAttempt(since).empty());
    // The onboarding events of one client: other programs send to the same emulator.
    const auto events = [&](const std::string& client) {
        std::vector<std::string> actions;
        for (const auto& entry : logged("/appevent", since)) {
            const auto hit = nlohmann::json::parse(bodyOf(entry), nullptr, false);
            if (hit.is_object() && hit.value("ec", std::string()) == "userOnboarding" &&
                (client.empty() || hit.value("cid", std::string()) == client)) {
                actions.push_back(hit.value("ea", std::string()) + " " +
                                  hit.value("cid", std::string()));
            }
        }
        return actions;
    };
    std::string client;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const std::string& action : events({})) {
                if (action.rfind("registerSuccess ", 0) == 0) {
                    client = action.substr(16);
                }
            }
            return !client.empty();
        },
        kSignInMs));
    for (const std::string& action : events(client)) {
        EXPECT_NE(action.rfind("loginSuccess", 0), 0u) << action;
    }
}

// What the keyring holds under one of the program's items, read by another client than this
// process's store, which keeps what it read.
std::optional<QString> keyringItem(const char* account) {
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("service"), QStringLiteral("Cofferix"),
                  QStringLiteral("account"), QString::fromLatin1(account)});
    if (!lookup.waitForFinished(30000) || lookup.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

// The settings file as the other program left it.
QJsonObject settingsFile() {
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Cofferix/settings.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                          : QJsonObject();
}

// The Cofferix that owns the name on this case's bus: the one the callback started, if any.
uint startedCofferix() {
    return QDBusConnection::sessionBus()
        .interface()
        ->servicePid(SingleInstance::serviceName)
        .value();
}

class BrowserSignInFirstStart : public BrowserDesktop {
protected:
    // The started program also ends when the case fails half-way.
    void TearDown() override {
        if (const uint program = startedCofferix()) {
            ::kill(static_cast<pid_t>(program), SIGTERM);
        }
    }
};

// An earlier run asked for the page and ended; the browser's callback then starts the first
// Cofferix, which takes the URL once its launch has finished and signs in with the stored attempt.
TEST_F(BrowserSignInFirstStart, TheCallbackStartsCofferixWhichSignsInWithTheEarlierAttempt) {
    seedAccount();
    std::optional<std::variant<QUrl, CommonError>> page;
    dependencyResolver().resolve<LoginService>()->openAuthenticationPage(
        false, [&](std::variant<QUrl, CommonError> result) { page = std::move(result); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.has_value(); }, kSignInMs));
    const QUrl* address = std::get_if<QUrl>(&*page);
    ASSERT_NE(address, nullptr);
    ASSERT_TRUE(settingsFile().contains(QStringLiteral("verifier")));
    ASSERT_EQ(startedCofferix(), 0u);

    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedChannels);
    browser.start(QStringLiteral(TEST_BROWSER), {address->toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return keyringItem("renew_token").has_value(); }, kSignInMs))
        << browserLog().toStdString();
    EXPECT_TRUE(keyringItem("token"));
    EXPECT_FALSE(keyringItem("auth_key"));
    const QJsonObject settings = settingsFile();
    EXPECT_FALSE(settings.contains(QStringLiteral("verifier")));
    EXPECT_FALSE(settings.contains(QStringLiteral("attemptId")));

    // The program the callback started keeps running: it ends as a desktop session's end asks.
    const uint program = startedCofferix();
    ASSERT_GT(program, 0u);
    ::kill(static_cast<pid_t>(program), SIGTERM);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, kSignInMs));
    EXPECT_TRUE(browserLog().contains("xdg-open status 0")) << browserLog().toStdString();
    EXPECT_EQ(browser.exitCode(), 0);
}

using SignInLogCheck = RunningCofferix;

// The sign-out from the main menu of a browser sign-in: the token ends at the service, the window
// is back on the sign-in screen, and the application's log file names none of the secrets.
TEST_F(SignInLogCheck, ABrowserSignInAndTheMenusSignOutLeaveNoSecretInTheApplicationLog) {
    seedAccount();
    signInWith(m_screen->loginButton());
    ASSERT_EQ(m_handedOver.size(), 1);
    const QString exchange =
        QUrlQuery(m_handedOver[0]).queryItemValue(QStringLiteral("exchange_token"));
    const auto token = KeychainStringStore::shared().loadString(KeychainValueKey::token);
    const auto renewToken = KeychainStringStore::shared().loadString(KeychainValueKey::renewToken);
    ASSERT_TRUE(token && renewToken && !exchange.isEmpty());

    // As a person does it: the application menu opened, then its item.
    QAction* logOut = Menu::mainMenu()->logOutMenuItem();
    auto* menu = qobject_cast<QMenu*>(logOut->parent());
    ASSERT_NE(menu, nullptr);
    menu->popup(mainWindow()->geometry().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    ASSERT_TRUE(logOut->isEnabled());
    menu->setActiveAction(logOut);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto screen = mainWindow()->findChild<SigningViewController*>();
            return screen && screen->isVisible();
        },
        kSignInMs));
    EXPECT_FALSE(KeychainStringStore::shared().loadString(KeychainValueKey::token));
    EXPECT_FALSE(KeychainStringStore::shared().loadString(KeychainValueKey::renewToken));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return apitest::emulatorCall("GET", "/test/whoami", std::nullopt, *token).status == 401;
        },
        kSignInMs));

    const QByteArray log = applicationLog();
    ASSERT_TRUE(log.contains("Token creation successful."));
    for (const QString& secret : {exchange, *token, *renewToken}) {
        EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
    }
    for (const char* query : {"verifier=", "exchange_token=", "attempt="}) {
        EXPECT_FALSE(log.contains(query)) << query;
    }
}

using StrayCallback = RunningCofferix;

const QString kStray = QStringLiteral("cofferix://login?exchange_token=X&action=login");

// A callback of no attempt of this program's: nothing to exchange, one alert.
TEST_F(StrayCallback, SignedOutWithoutAnAttemptShowsOneAlertAndSendsNothing) {
    // A token without a user is no sign-in; a request would carry it, naming this case.
    const apitest::Account account = apitest::createAccount();
    KeychainStringStore::shared().saveString(KeychainValueKey::token, account.token);
    const std::int64_t since = apitest::lastLoggedId();
    EXPECT_EQ(startCofferix(kStray), 0);
    ASSERT_EQ(m_handedOver, QList<QUrl>{QUrl(kStray)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownAlerts().empty(); }, kSignInMs));
    QTest::qWait(0);
    const auto alerts = shownAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->titleLabel()->text(),
              CommonError::missingParamsForTokenFetch().errorDescription());
    ASSERT_TRUE(m_screen);
    EXPECT_FALSE(m_screen->progressView()->visible());
    EXPECT_EQ(applicationLog().count("there are no mandatory variables"), 1);
    EXPECT_EQ(exchangesOf(account, since), 0u);
}

// While someone is signed in a callback is refused before any request.
TEST_F(StrayCallback, SignedInIsRefusedAndSendsNothing) {
    const apitest::Account account = apitest::createAccount();
    const auto user =
        apitest::emulatorCall("GET", "/v2/users/current", std::nullopt, account.token);
    ASSERT_EQ(user.status, 200);
    KeychainStringStore::shared().saveString(KeychainValueKey::token, account.token);
    PersistentStorage::shared()->set(defaultsKeys::currentUserData,
                                     QByteArray::fromStdString(user.body.dump()));
    const std::int64_t since = apitest::lastLoggedId();
    EXPECT_EQ(startCofferix(kStray), 0);
    ASSERT_EQ(m_handedOver, QList<QUrl>{QUrl(kStray)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return applicationLog().contains("Failed to parse URL in"); },
                                kSignInMs));
    EXPECT_FALSE(applicationLog().contains("there are no mandatory variables"));
    EXPECT_EQ(exchangesOf(account, since), 0u);
    EXPECT_EQ(KeychainStringStore::shared().loadString(KeychainValueKey::token), account.token);
}

}  // namespace
}  // namespace signintest
