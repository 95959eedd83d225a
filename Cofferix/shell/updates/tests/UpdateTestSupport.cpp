/*
 * Connects the update tests to the running emulator and plays the parts around the engine. publish
 * puts a release into a channel, and emulatorConfiguration points an engine at the same channel
 * with the emulator's key and certificate authority. RecordingDriver then notes each step and
 * posts its replies to the main queue, so a session advances only while a test pumps the main
 * loop. InstallerScript writes a real shell script that logs its calls into the object's own
 * folder, where calls and packageSizes read them, so it must outlive the run.
 */
#include "UpdateTestSupport.h"

#include <QFile>
#include <QUrl>
#include <QUuid>
#include <fstream>
#include <map>
#include <stdexcept>

#include "api/NetworkSession.h"
#include "api/testing/EmulatorAccount.h"
#include "dispatch/MainQueue.h"
#include "dispatch/testing/MainLoop.h"

namespace updatetest {

using namespace cofferix;

// Reads one value from the emulator's file of key=value lines, opening it anew on each call. The
// key must start the line and be followed by =, so a longer key with the same beginning does not
// match. Only that first = is cut off, so a value may contain more of them. An unset variable or
// unreadable file yields no lines and ends in the exception.
QString emulatorInfoValue(const std::string& key) {
    const char* path = std::getenv("COFFERIX_EMULATOR_INFO");
    std::ifstream file(path ? path : "");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(key + "=", 0) == 0) {
            return QString::fromStdString(line.substr(key.size() + 1));
        }
    }
    throw std::runtime_error("the emulator's info has no " + key);
}

// Id128 gives 32 hexadecimal digits without braces or dashes, of which 16 are kept, so the name
// fits into a URL as it is. A channel per test keeps its releases and logged requests apart from
// those of other tests.
QString freshChannel() {
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

QString channelBaseURL(const QString& channel) {
    return apitest::emulator().origin + QStringLiteral("/channels/") + channel;
}

// Uploads a package and waits for the answer by pumping the main loop, so it must be called on the
// main thread. Returns the record the emulator answers with and throws on a timeout or any status
// but 201, so a test does not go on without its release.
nlohmann::json publish(const QString& channel, const QString& version, const QString& build,
                       const QByteArray& package, const QString& tamper, const QString& terms) {
    // One session serves all calls; it is made on the first, with the emulator's own certificate
    // authority.
    static NetworkSession session(apitest::emulator().ca);
    QString target = apitest::emulator().origin +
                     QStringLiteral("/_emulator/updates/publish?version=%1&build=%2&channel=%3")
                         .arg(version, build, channel);
    if (!tamper.isEmpty()) {
        target += QStringLiteral("&tamper=") + tamper;
    }
    // Appended as it stands, so the caller brings the leading ampersand, as in
    // &platform=linux/arm64.
    target += terms;
    URLRequest request;
    request.request.setUrl(QUrl(target));
    request.request.setRawHeader("Content-Type", "application/vnd.debian.binary-package");
    request.method = "POST";
    request.body = package;
    std::optional<NetworkResponse> response;
    session.start(std::move(request), dispatch::main(),
                  [&response](NetworkResponse answer) { response = std::move(answer); });
    // The wait comes first in the condition: the status may only be read once a response is there.
    if (!dispatch::testing::runMainUntil([&] { return response.has_value(); }) ||
        response->status != 201) {
        throw std::runtime_error("the emulator published nothing");
    }
    return nlohmann::json::parse(response->body.toStdString());
}

void RecordingDriver::step(const QString& name) {
    steps << name;
}

// Looks at the last step only, so a session that goes on after a closing step counts as running
// again. With no steps yet it has not ended.
bool RecordingDriver::ended() const {
    static const QStringList last = {QStringLiteral("showUpdaterError"),
                                     QStringLiteral("showUpdateNotFound"),
                                     QStringLiteral("showUpdateInstalledAndRelaunched"),
                                     QStringLiteral("dismissUpdateInstallation")};
    return !steps.isEmpty() && last.contains(steps.last());
}

// Only recorded; the request gets no answer.
void RecordingDriver::showUpdatePermissionRequest(const UpdatePermissionRequest&,
                                                  std::function<void(bool)>) {
    step(QStringLiteral("showUpdatePermissionRequest"));
}
void RecordingDriver::showUserInitiatedUpdateCheck(UpdateCancellation) {
    step(QStringLiteral("showUserInitiatedUpdateCheck"));
}
void RecordingDriver::showUpdateFound(const UpdateItem& item, const UpdateState&,
                                      UpdateReply reply) {
    step(QStringLiteral("showUpdateFound"));
    found = item;
    // The reply is posted, not called here, so the engine's call into the driver returns before
    // the answer arrives, as it would with a real user. The choice is copied now, so changing
    // onFound later does not affect this reply.
    dispatch::main().post([reply, choice = onFound] { reply(choice); });
}
void RecordingDriver::showUpdateReleaseNotes(const QByteArray&) {
    step(QStringLiteral("showUpdateReleaseNotes"));
}
void RecordingDriver::showUpdateReleaseNotesFailedToDownload(const UpdateError&) {
    step(QStringLiteral("showUpdateReleaseNotesFailedToDownload"));
}
// Finding no update also comes with an error, which is kept so that tests can check its kind.
void RecordingDriver::showUpdateNotFound(const UpdateError& error, UpdateAcknowledgement) {
    lastError = error;
    step(QStringLiteral("showUpdateNotFound"));
}
void RecordingDriver::showUpdaterError(const UpdateError& error, UpdateAcknowledgement) {
    lastError = error;
    step(QStringLiteral("showUpdaterError"));
}
void RecordingDriver::showDownloadInitiated(UpdateCancellation) {
    step(QStringLiteral("showDownloadInitiated"));
}
void RecordingDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t) {
    step(QStringLiteral("showDownloadDidReceiveExpectedContentLength"));
}
void RecordingDriver::showDownloadDidReceiveData(std::uint64_t length) {
    // length is the size of one chunk, so the sum is the total. The step is noted only if it is
    // not already the last one, since the number of chunks depends on the network.
    received += length;
    if (steps.isEmpty() || steps.last() != QLatin1String("showDownloadDidReceiveData")) {
        step(QStringLiteral("showDownloadDidReceiveData"));
    }
}
void RecordingDriver::showDownloadDidStartExtractingUpdate() {
    step(QStringLiteral("showDownloadDidStartExtractingUpdate"));
}
void RecordingDriver::showExtractionReceivedProgress(double) {
    step(QStringLiteral("showExtractionReceivedProgress"));
}
void RecordingDriver::showReadyToInstallAndRelaunch(UpdateReply reply) {
    step(QStringLiteral("showReadyToInstallAndRelaunch"));
    // Runs before the reply is posted, so a test can inspect or replace the downloaded package
    // while the engine still waits for the answer.
    if (whenReady) {
        whenReady();
    }
    dispatch::main().post([reply, choice = onReady] { reply(choice); });
}
void RecordingDriver::showInstallingUpdate(bool) {
    step(QStringLiteral("showInstallingUpdate"));
}
void RecordingDriver::showUpdateInstalledAndRelaunched(bool, UpdateAcknowledgement) {
    step(QStringLiteral("showUpdateInstalledAndRelaunched"));
}
void RecordingDriver::showUpdateInFocus() {
    step(QStringLiteral("showUpdateInFocus"));
}
void RecordingDriver::dismissUpdateInstallation() {
    step(QStringLiteral("dismissUpdateInstallation"));
}

// Writes a script that ends each argument with a NUL byte and each call with a newline, and
// appends, so later calls do not erase earlier ones. The exit status comes last, so a failing
// installer is logged as well. The folder's path stands between single quotes in the script and
// must not contain one.
InstallerScript::InstallerScript(int exitStatus) {
    QFile script(m_folder.filePath(QStringLiteral("installer")));
    script.open(QIODevice::WriteOnly);
    // Records each argument, then the size of the package the last one names.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> '%1/calls'\n"
                                "echo >> '%1/calls'\n"
                                "for a in \"$@\"; do f=\"$a\"; done\n"
                                "wc -c < \"$f\" >> '%1/sizes'\n"
                                "exit %2\n")
                     .arg(m_folder.path())
                     .arg(exitStatus)
                     .toUtf8());
    // The file must be closed before it is run: Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The engine replaces {file} with the package's path. It stays last, because the script measures
// the file its last argument names.
QStringList InstallerScript::command() const {
    return {m_folder.filePath(QStringLiteral("installer")), QStringLiteral("--package"),
            QStringLiteral("{file}")};
}

// One list of arguments per call, in order. The line --package NUL /x.deb NUL gives {--package,
// /x.deb}; the empty piece after the last NUL is dropped, and an empty argument would be too.
QList<QStringList> InstallerScript::calls() const {
    QFile file(m_folder.filePath(QStringLiteral("calls")));
    QList<QStringList> result;
    // The script creates the file on its first call, so a missing file means that it was not
    // called.
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) {
            continue;
        }
        QStringList arguments;
        for (const QByteArray& argument : line.split('\0')) {
            if (!argument.isEmpty()) {
                arguments << QString::fromUtf8(argument);
            }
        }
        result << arguments;
    }
    return result;
}

// One size in bytes per call, as text, in the same order as calls.
QStringList InstallerScript::packageSizes() const {
    QFile file(m_folder.filePath(QStringLiteral("sizes")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Puts the privileged step in front of the script. The result is the step, {sha256}, {file}, the
// script and --package: the engine fills in the first two placeholders, and the step runs the rest
// as its own installer.
QStringList privilegedStepOver(const InstallerScript& installer) {
    QStringList command = installer.command();
    command.removeLast();  // the step appends the path of its checked copy
    return QStringList{QStringLiteral(COFFERIX_INSTALL_UPDATE), QStringLiteral("{sha256}"),
                       QStringLiteral("{file}")} +
           command;
}

// The settings for a running 1.4.2 (30), the version the tests' releases are compared with. The
// public key is the emulator's, so the releases it signs are accepted, and caBundle lets the
// engine trust its HTTPS certificate. Tests change single fields of the result before building an
// engine.
UpdateEngineConfiguration emulatorConfiguration(const QString& channel,
                                                const InstallerScript& installer) {
    UpdateEngineConfiguration configuration;
    configuration.baseURL = channelBaseURL(channel);
    configuration.publicKey = emulatorInfoValue("updates_public_key");
    configuration.installCommand = installer.command();
    configuration.caBundle = apitest::emulator().ca;
    configuration.running = {QStringLiteral("1.4.2"), QStringLiteral("30")};
    return configuration;
}

}  // namespace updatetest
