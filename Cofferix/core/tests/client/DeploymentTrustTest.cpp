// The core's transfers trust the CAs of the program's configuration file, as the application's
// own HTTP client does. Each case runs a child of this program that has only that file: no
// COFFERIX_CA_BUNDLE and no service URLs in its environment.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <cstdlib>

#include "StreamRecorder.h"
#include "client/DeploymentTrust.h"
#include "client/RealCore.h"
#include "core/CXCoreSessionServices.h"
#include "cxinterface/CXIdentityCrypto.h"
#include "foundation/DeploymentConfig.h"

namespace clienttest {
namespace {

using namespace cofferix;
using coretest::failure;
using coretest::onlyValue;

constexpr const char* kChildVariable = kTrustChildVariable;
constexpr const char* kTrusted = "trusted";
constexpr const char* kUntrusted = "untrusted";

LockerCreateProperties newLocker() {
    auto box = CXIdentityCrypto::generateX25519KeyPair();
    auto signing = CXIdentityCrypto::generateEd25519KeyPair();
    EXPECT_TRUE(box.ok() && signing.ok());
    return {QUuid::createUuid().toString(QUuid::WithoutBraces),
            QStringLiteral("Trust"),
            true,
            CXIdentityCrypto::randomBytes(32),
            std::move(box).value().secretKey,
            std::move(signing).value().secretKey};
}

// The child's one case: the session and the identity need no transfer; the quotas (cloud
// storage) and a new locker (the vaults' items) do.
class TrustChild : public RealCore {
public:
    explicit TrustChild(bool trusted) : m_trusted(trusted) {}

    void TestBody() override {
        ASSERT_TRUE(onlyValue(m_client->createAccountSession()).has_value());
        ASSERT_TRUE(onlyValue(m_client->addIdentity(identity())).has_value());
        const auto quotas = m_client->getUserQuotas();
        const auto created = CXCoreCreateLockerService(m_client).createLocker(newLocker());
        if (m_trusted) {
            EXPECT_TRUE(onlyValue(quotas).has_value());
            const auto locker = onlyValue(created);
            EXPECT_TRUE(locker.has_value() && locker->locker.has_value());
            return;
        }
        // Each refused in the TLS handshake: the emulator's CA is not in the system's store.
        for (const auto& error : {failure(quotas), failure(created)}) {
            ASSERT_TRUE(error.has_value());
            ASSERT_EQ(error->kind(), CXCoreError::Case::executionError) << error->what();
            EXPECT_EQ(error->info()->type, CXCoreErrorType::cxNetInvalidResponseCode);
            EXPECT_THAT(error->info()->internalMessage.toStdString(),
                        testing::HasSubstr("Curl code: 60 "));
        }
    }

private:
    const bool m_trusted;
};

struct TrustCase {
    const char* label;
    bool caBundleInFile;
};

void PrintTo(const TrustCase& row, std::ostream* out) {
    *out << row.label;
}

class ProgramConfiguration : public testing::TestWithParam<TrustCase> {};

INSTANTIATE_TEST_SUITE_P(CaBundle, ProgramConfiguration,
                         testing::Values(TrustCase{"InTheFile", true}, TrustCase{"Absent", false}),
                         [](const auto& info) { return info.param.label; });

TEST_P(ProgramConfiguration, ChoosesTheCasTheCoreTrusts) {
    const auto& row = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString origin = apitest::emulator().origin;
    QJsonObject config{{"accountBaseURL", origin}, {"cloudStorageBaseURL", origin}};
    if (row.caBundleInFile) {
        config.insert("caBundle", apitest::emulator().ca);
    }
    QFile file(folder.filePath(QStringLiteral("cofferix.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(config).toJson());
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable :
         {"COFFERIX_CA_BUNDLE", "COFFERIX_API_URL", "COFFERIX_CLOUD_STORAGE_URL"}) {
        environment.remove(QString::fromLatin1(variable));
    }
    environment.insert(QStringLiteral("COFFERIX_CONFIG_FILE"), file.fileName());
    environment.insert(QString::fromLatin1(kChildVariable),
                       QString::fromLatin1(row.caBundleInFile ? kTrusted : kUntrusted));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TrustChild.*")});
    ASSERT_TRUE(child.waitForFinished(240000)) << "the child did not end";
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

}  // namespace

namespace {

// In a child, before main: its one case (which the child's filter runs) over the program's
// configuration, as the program's main loads it. A refused mode or file ends the child.
bool registerTrustChild() {
    const QByteArray mode = qgetenv(kChildVariable);
    if (mode.isEmpty()) {
        return false;
    }
    if (mode != kTrusted && mode != kUntrusted) {
        std::fprintf(stderr, "%s: unknown mode %s\n", kChildVariable, mode.constData());
        std::exit(2);
    }
    const LoadedConfig loaded = DeploymentConfig::fromEnvironment();
    if (!loaded.config) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(loaded.error));
        std::exit(2);
    }
    DeploymentConfig::setCurrent(*loaded.config);
    const bool trusted = mode == kTrusted;
    testing::RegisterTest("TrustChild", mode.constData(), nullptr, nullptr, __FILE__, __LINE__,
                          [trusted]() -> TrustChild* { return new TrustChild(trusted); });
    return true;
}

const bool kTrustChildRegistered = registerTrustChild();

}  // namespace

}  // namespace clienttest
