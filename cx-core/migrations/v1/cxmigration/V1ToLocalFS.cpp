/*
 * Moves a legacy locker into a destination folder, first from an optional local copy and then from
 * cloud storage. A run clears old scratch folders, opens a new one, copies the local tree and then
 * downloads, decrypts and moves the remote objects. Both sources pick their target through the
 * same conflict rule, so equal content is kept once and differing content gets a new name. New
 * files are completed in the scratch folder, which the helpers reach through a member set only
 * while the run lasts. A library error on a single file becomes an entry in the result, while a
 * failed walk of the local copy ends the run.
 */
#include "cxmigration/V1ToLocalFS.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "account/Account.h"
#include "cxcrypto/BaseKey.h"
#include "cxcs/Objects.h"
#include "cxcs/v1/Download.h"
#include "cxexception/CxCoreException.h"
#include "cxfs/FileInfo.h"
#include "cxfs/FileOperations.h"
#include "cxfs/FilesystemException.h"
#include "cxlog/Log.h"
#include "cxrecords/FileConversions.h"
#include "cxutil/Progress.h"
#include "posix/UniqueFd.h"
#include "cxutils/HandleException.h"
#include "legacy/LockerV1File.h"
#include "sync/ExecutionTimer.h"
#include "sync/common/LogId.h"
#include "sync/migration/JournalMigration.h"

namespace cxcore::migration {

namespace {

constexpr const char* kLog = "migration";
constexpr int kUnitCount = 4;
// Bounds the search for a free conflict name: indexes 0 to 99 are tried before the file is given
// up.
constexpr unsigned kConflictNames = 100;
constexpr std::size_t kCopyPiece = 64 * 1024;

// Without following a final link: a dangling link is something too.
bool existsNoFollow(const cxfs::AbsolutePath& path) {
    // Any lstat failure reads as "not there", not only a missing name.
    struct stat status {};
    return ::lstat(path.utf8().c_str(), &status) == 0;
}

bool isDirectoryNoFollow(const cxfs::AbsolutePath& path) {
    struct stat status {};
    return ::lstat(path.utf8().c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isRegularNoFollow(const cxfs::AbsolutePath& path) {
    struct stat status {};
    return ::lstat(path.utf8().c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The type check comes first, so a link or folder at the candidate path is never hashed and counts
// as different.
bool sameContent(const cxfs::AbsolutePath& candidate, const cxcrypto::Sha1Digest& digest) {
    return isRegularNoFollow(candidate) && cxfs::calculateSha1(candidate) == digest;
}

// By the text of the path: RelativePath::create resolves links, which would name a link's target.
cxfs::RelativePath relativeTo(const cxfs::AbsolutePath& path, const cxfs::AbsolutePath& root) {
    // Works on path components alone: "/a/b/c" under "/a" gives "b/c", while "/x" under "/a" gives
    // "../x" and is refused as foreign. A path equal to the root gives ".".
    const auto relative = path.native().lexically_relative(root.native());
    if (relative.empty() || *relative.begin() == "..") {
        return cxfs::RelativePath::create(path, root);  // raises the error of a foreign path
    }
    return cxfs::RelativePath(relative.native());
}

// The entry has an empty path and neutral values, and only its error carries meaning. It does not
// say which file failed, so callers log an id or path beside it.
LockerFileInfo errorEntry(const cxexception::CxException& error) {
    return LockerFileInfo(std::string(), 0, TimePoint{}, FileType::directory, 0, false, false,
                          VexoPinState::unspecified, std::nullopt, utils::handleException(error));
}

// The error number is passed by value, so errno is read at the call, before the formatting here
// could change it.
[[noreturn]] void copyFailed(const cxfs::AbsolutePath& from, const cxfs::AbsolutePath& to,
                             int error) {
    throw cxfs::FilesystemException(
        cxfs::FilesystemException::CopyFailed,
        fmt::format("Failed to copy file or directory from '{}' to '{}'. Error: '{}'", from, to,
                    std::strerror(error)));
}

// Copies the regular file `from` (never through a link) into a fresh 0600 file of the scratch
// folder and renames it to `to` once complete, with the source's permissions: a copy cut short
// never shows at `to`, and what it had copied is removed with the scratch folder.
void copyRegularFile(const cxfs::AbsolutePath& from, const cxfs::AbsolutePath& to,
                     const cxfs::AbsolutePath& scratch) {
    // O_NOFOLLOW makes the open fail if the last component is a link, and O_NONBLOCK keeps it from
    // waiting for a writer if the entry is a pipe. The type is then checked on the open
    // descriptor, so the file that was checked is the file that is read, even if the name is
    // replaced meanwhile.
    posix::UniqueFd source(::open(from.utf8().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (source.get() < 0 || ::fstat(source.get(), &status) != 0) {
        copyFailed(from, to, errno);
    }
    if (!S_ISREG(status.st_mode)) {
        copyFailed(from, to, EINVAL);
    }
    // mkostemp replaces the six X characters in this very string, so the text must be writable,
    // and stagedPath may only be built from it afterwards.
    std::string staged = (scratch / cxfs::Filename("local.XXXXXX")).utf8();
    posix::UniqueFd target(::mkostemp(staged.data(), O_CLOEXEC));
    if (target.get() < 0) {
        copyFailed(from, to, errno);
    }
    const cxfs::AbsolutePath stagedPath(staged);
    try {
        std::array<char, kCopyPiece> buffer;
        for (;;) {
            const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                copyFailed(from, to, errno);
            }
            if (got == 0) {
                break;
            }
            // A write may take only part of the piece. With 65536 bytes read and 4096 written, the
            // next round starts at offset 4096 and asks for the remaining 61440.
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(target.get(), buffer.data() + done,
                                            static_cast<std::size_t>(got - done));
                if (put < 0 && errno == EINTR) {
                    continue;
                }
                // A write of zero bytes sets no errno, so EIO stands in for it; without this case
                // the loop could spin forever.
                if (put <= 0) {
                    copyFailed(from, to, put < 0 ? errno : EIO);
                }
                done += put;
            }
        }
        // The mask keeps only the rwx bits, so a source of mode 04755 yields 0755 without its
        // set-user-ID bit. The mode changes after the last byte, which leaves the partial copy
        // readable by its owner alone. The close is checked because some filesystems report write
        // errors only then, and the file must not be renamed before that is known.
        if (::fchmod(target.get(), status.st_mode & 0777) != 0 || !target.close()) {
            copyFailed(from, to, errno);
        }
        cxfs::rename(stagedPath, to);
    } catch (...) {
        ::unlink(staged.c_str());
        throw;
    }
}

}  // namespace

// Two places depend on this match: the cleanup deletes folders that fit it, and destinations that
// start with such a name are refused. A looser pattern would delete users' folders. With the base
// name in front, "-a1b2" matches, while "-" alone, "-A1" and "-a_b" do not.
bool V1ToLocalFS::isScratchName(std::string_view name) {
    // FileSandbox's names: "<base>-" and an attempt mark and random digits.
    const auto prefix = std::string(kScratchBaseName) + "-";
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) {
        return false;
    }
    for (const char c : name.substr(prefix.size())) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

V1ToLocalFS::V1ToLocalFS(cxuuid::LockerID lockerId, std::vector<std::byte> rsaPrivateKeyPem,
                         cxfs::AbsolutePath destinationPath,
                         std::optional<cxfs::AbsolutePath> localLockerPath,
                         std::shared_ptr<Account> account,
                         std::shared_ptr<cxcs::CloudStorageApi> cloudStorage,
                         std::optional<std::string> unitUrlPattern)
    : m_locker_id(lockerId),
      m_rsa_private_key(std::move(rsaPrivateKeyPem)),
      m_destination_path(std::move(destinationPath)),
      m_local_locker_path(std::move(localLockerPath)),
      m_account(std::move(account)),
      m_cloud_storage(std::move(cloudStorage)) {
    // The destructor does not run for a throwing constructor: wipe the key here as well.
    try {
        // Only a local copy can hold the old journals, and only their names need the user's
        // identity: a download alone works with the session's account.
        if (m_local_locker_path) {
            // The pattern is known only at run time, hence fmt::runtime, and a malformed one
            // throws from the format call. That happens inside the try, so the key is wiped in
            // that case too.
            const std::string pattern =
                unitUrlPattern.value_or(std::string(cxsync::migration::kLegacyUnitUrlPattern));
            const auto userId = m_account->getUserId();
            // The unit number fills the pattern, and units 1 to 4 each give one journal name,
            // which shouldBeSkipped later compares with the local files.
            for (int unit = 1; unit <= kUnitCount; ++unit) {
                m_legacy_journal_names.push_back(cxsync::migration::legacyDbName(
                    fmt::format(fmt::runtime(pattern), unit), m_locker_id, userId));
            }
        }
    } catch (...) {
        cxcrypto::detail::secureZero(m_rsa_private_key.data(), m_rsa_private_key.size());
        throw;
    }
}

// The body runs before the members are destroyed, so the key bytes are overwritten while the
// vector still owns its buffer.
V1ToLocalFS::~V1ToLocalFS() {
    cxcrypto::detail::secureZero(m_rsa_private_key.data(), m_rsa_private_key.size());
}

// Turns a use outside perform into an exception instead of a read of an empty optional.
const cxfs::FileSandbox& V1ToLocalFS::sandbox() const {
    if (!m_sandbox) {
        throw cxfs::FilesystemException(
            cxfs::FilesystemException::FileNotFound,
            "the migration's scratch folder exists only during perform");
    }
    return *m_sandbox;
}

// Only the top level of the destination is scanned. An error while opening or advancing the
// iterator ends the scan quietly, so cleanup does not stop the migration for that reason; an
// exception from removeAll does.
void V1ToLocalFS::removeLeftoverScratch() const {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_destination_path.native(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        const cxfs::AbsolutePath path(it->path());
        // The folder check does not follow links, so a link that bears a scratch name is left
        // alone together with its target.
        if (isScratchName(name) && isDirectoryNoFollow(path)) {
            cxlog::log(cxlog::Level::info, kLog, "Removing scratch folder '{}' of an earlier run",
                       path);
            cxfs::removeAll(path);
        }
    }
}

LockerFileInfoList V1ToLocalFS::perform() const {
    const cxsync::ExecutionTimer timer(
        fmt::format("locker V1 migration '{}'", m_locker_id.toString()));
    // The destination must exist beforehand and is not created here. With the error code overload,
    // a path that cannot be examined gives false and ends in the same exception as a missing one.
    std::error_code ec;
    if (!std::filesystem::is_directory(m_destination_path.native(), ec)) {
        throw CxCoreException(
            CxCoreException::DestinationDirectoryMissing,
            fmt::format("Expected destination directory '{}' doesn't exist", m_destination_path));
    }

    // Must come before the new sandbox is made, whose folder would match the same name pattern and
    // be deleted.
    removeLeftoverScratch();
    m_sandbox.emplace(std::string(kScratchBaseName), m_destination_path);
    // Resets the sandbox on every way out, exceptions included. It is declared after the emplace,
    // so from then on no exit leaves m_sandbox set.
    struct Release {
        std::optional<cxfs::FileSandbox>& sandbox;
        ~Release() { sandbox.reset(); }
    } release{m_sandbox};

    LockerFileInfoList result({}, std::nullopt);
    if (m_local_locker_path) {
        cxlog::log(cxlog::Level::debug, kLog,
                   "Migration destination: '{}', local locker path: '{}'", m_destination_path,
                   *m_local_locker_path);
        // Local files go first and so take the original names; a remote file with other content at
        // the same path gets the conflict name. An exception here leaves perform before anything
        // is downloaded.
        result = copyLocalLocker();
    } else {
        cxlog::log(cxlog::Level::debug, kLog, "Migration destination: '{}'", m_destination_path);
    }

    auto downloaded = downloadLocker();
    for (auto& entry : downloaded.files) {
        result.files.push_back(std::move(entry));
    }
    // A failed listing does not discard the local results: the error is returned next to the
    // entries gathered so far.
    if (downloaded.error) {
        result.error = std::move(downloaded.error);
    }

    // The size counts entries, so folders and failed files are included. A file present locally
    // and remotely with equal content is counted twice, as each source adds its own entry.
    cxlog::log(cxlog::Level::info, kLog, "Files migrated: '{}'", result.files.size());
    if (result.error) {
        cxlog::log(cxlog::Level::error, kLog, "Migration error: '{}'", result.error->message);
    }
    return result;
}

LockerFileInfoList V1ToLocalFS::copyLocalLocker() const {
    LockerFileInfoList result({}, std::nullopt);
    if (!m_local_locker_path) {
        return result;
    }
    const auto& local = *m_local_locker_path;
    cxlog::log(cxlog::Level::info, kLog, "Copying local locker to destination directory...");

    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(local.native(),
                                                     std::filesystem::directory_options::none, ec);
    if (ec) {
        // A local folder that does not exist is no error: the result stays empty and the download
        // goes ahead.
        if (ec == std::errc::no_such_file_or_directory) {
            return result;
        }
        throw CxCoreException(CxCoreException::FailedToParseLocalFiles,
                              fmt::format("Failed to parse local files of '{}', with error: '{}'",
                                          local, ec.message()));
    }
    // The loop header has no increment because the step at the end of the body uses the error code
    // form, whose result must be looked at before the iterator is compared with the end.
    for (const std::filesystem::recursive_directory_iterator end; it != end;) {
        const cxfs::AbsolutePath entry(it->path());
        if (entry == m_destination_path) {
            // A destination inside the local folder is not copied into itself.
            it.disable_recursion_pending();
        } else if (!shouldBeSkipped(entry)) {
            // symlink_status describes the entry itself, so a link to a folder or file is neither
            // here. An entry whose status cannot be read takes the skip branch as well.
            const auto status = it->symlink_status(ec);
            if (!ec && (std::filesystem::is_directory(status) ||
                        std::filesystem::is_regular_file(status))) {
                // Folders give entries of their own, listed ahead of their contents: "a" holding
                // "b.txt" adds two. A library error inside the call comes back as an entry, so one
                // bad file does not stop the walk.
                result.files.push_back(copyFileFromLocalLocker(entry));
            } else {
                // Never followed: a link could import files from anywhere.
                const auto id = cxsync::logId(std::nullopt);
                cxlog::log(cxlog::Level::info, kLog,
                           "Skipping link or special file '{}' while copying local files", id);
                cxsync::logPathOf(kLog, id, relativeTo(entry, local).utf8());
            }
        }
        it.increment(ec);
        // A failed increment turns the iterator into the end iterator. Without this check the loop
        // would stop as if the whole tree had been copied.
        if (ec) {
            throw cxfs::FilesystemException(
                cxfs::FilesystemException::OpenFailed,
                fmt::format("failed to open file (path: '{}', error: '{}')", local, ec.message()));
        }
    }
    cxlog::log(cxlog::Level::info, kLog, "Copied '{}' files from local locker",
               result.files.size());
    return result;
}

bool V1ToLocalFS::shouldBeSkipped(const cxfs::AbsolutePath& entry) const {
    if (!m_local_locker_path) {
        return false;
    }
    const auto relative = relativeTo(entry, *m_local_locker_path);
    for (const auto& name : m_legacy_journal_names) {
        // The whole relative path is compared, not just the last name, so a file in a subfolder
        // that merely shares a journal's file name is still copied.
        if (relative == name) {
            cxlog::log(cxlog::Level::info, kLog, "Skipping file '{}' while copying local files",
                       relative);
            return true;
        }
    }
    return false;
}

LockerFileInfo V1ToLocalFS::copyFileFromLocalLocker(const cxfs::AbsolutePath& entry) const {
    // Declared outside the try so that the handler can log the relative path, or the full one if
    // the failure came before it was known.
    std::optional<cxfs::RelativePath> relative;
    try {
        relative = relativeTo(entry, m_local_locker_path.value_or(entry));
        const auto destination = resolveFileDestination(*relative, *relative, false);
        cxlog::log(cxlog::Level::debug, kLog, "Copying file '{}'", *relative);
        // A file whose bytes already lie at the resolved destination needs no copy, so a repeated
        // run leaves finished files as they are.
        if (!existsNoFollow(destination)) {
            if (isDirectoryNoFollow(entry)) {
                cxfs::createDirectories(destination);
            } else if (isRegularNoFollow(entry)) {
                cxfs::createDirectories(destination.parent());
                copyRegularFile(entry, destination, sandbox().path());
            } else {
                // The walk passes only folders and regular files, so this is reached when the
                // entry was replaced or removed between that check and this one.
                throw cxfs::FilesystemException(
                    cxfs::FilesystemException::SymlinkNotSupported,
                    fmt::format("no symlink support (path: '{}', error: '{}')", entry,
                                "neither a file nor a folder"));
            }
        }
        // The details are read from the destination, so the entry shows the name actually used,
        // such as a conflict name, and not the source's.
        return utils::convertFileInfo(cxfs::FileInfo::fromPath(destination));
    } catch (const cxexception::CxException& e) {
        const auto id = cxsync::logId(std::nullopt);
        cxlog::log(cxlog::Level::error, kLog, "Failed to copy file '{}'. Reason: '{}'", id,
                   cxsync::errorKind(e));
        cxsync::logPathOf(kLog, id, relative ? relative->utf8() : entry.utf8());
        return errorEntry(e);
    }
}

LockerFileInfoList V1ToLocalFS::downloadLocker() const {
    LockerFileInfoList result({}, std::nullopt);
    cxlog::log(cxlog::Level::info, kLog, "Downloading remote locker...");
    try {
        for (const auto& object : cxcs::getObjects(m_locker_id, m_cloud_storage)) {
            // An object without a path has no place in the destination tree. It is logged and left
            // out, and adds no entry to the result.
            if (object.nextcloud_path) {
                result.files.push_back(downloadAndDecrypt(object));
            } else {
                cxlog::log(cxlog::Level::info, kLog,
                           "Skipping file/dir with object id '{}' because nextcloud path is empty",
                           object.uploaded_object_id.toString());
            }
        }
    } catch (const cxexception::CxException& e) {
        // Errors of a single object are normally turned into entries by downloadAndDecrypt, so
        // what arrives here is mainly a failed listing. Entries already collected stay in the
        // result.
        cxlog::log(cxlog::Level::error, kLog, "Failed to get remote locker: '{}'", e.what());
        result.error = utils::handleException(e);
    }
    cxlog::log(cxlog::Level::info, kLog, "Downloaded '{}' files from remote locker",
               result.files.size());
    return result;
}

LockerFileInfo V1ToLocalFS::downloadAndDecrypt(const cxcs::CloudStorageApi::Object& object) const {
    // The id names both scratch files: the download is "<id>" and its decrypted form "<id>_dec".
    const auto id = object.uploaded_object_id.toString();
    const auto& scratch = sandbox().path();
    const auto downloadPath = scratch / cxfs::Filename(id);
    const cxfs::Filename decryptionName(id + "_dec");
    const auto decryptionPath = scratch / decryptionName;

    // Stands before the try, so a clash returns without reaching the handler below, which deletes
    // the decrypted file of that id.
    if (existsNoFollow(downloadPath)) {
        return errorEntry(
            CxCoreException(CxCoreException::TemporaryFileAlreadyExists,
                            fmt::format("Temporary file already exists '{}'", downloadPath)));
    }
    try {
        if (!object.nextcloud_path) {
            throw CxCoreException(CxCoreException::FailedToResolveDestination,
                                  fmt::format("Failed to resolve destination path for '{}'", id));
        }
        cxlog::log(cxlog::Level::info, kLog, "Downloading object id '{}'", id);
        // The listing gives no size of a legacy object: the format's own limit bounds it.
        cxcs::v1::downloadToPath(object.uploaded_object_id, downloadPath,
                                 cxutil::Progress::create(), m_cloud_storage, kMaxLockerV1FileSize);
        cxlog::log(cxlog::Level::info, kLog, "Decrypting object id '{}'", id);
        decryptLockerV1File(downloadPath, decryptionPath);

        // Must follow the decryption, because a taken target name makes the resolver hash the
        // decrypted file. The flag tells it to look for the source in the scratch folder and not
        // in the local locker.
        const auto destination = resolveFileDestination(cxfs::RelativePath(decryptionName),
                                                        *object.nextcloud_path, true);
        const auto parent = destination.parent();
        if (!existsNoFollow(parent)) {
            cxlog::log(cxlog::Level::info, kLog, "Creating parent directory hierarchy '{}'", id);
            cxsync::logPathOf(kLog, id, parent.utf8());
            cxfs::createDirectories(parent);
        }
        cxlog::log(cxlog::Level::debug, kLog, "Moving '{}' file to '{}'", id, destination);
        cxfs::rename(decryptionPath, destination);
        return utils::convertFileInfo(cxfs::FileInfo::fromPath(destination));
    } catch (const cxexception::CxException& e) {
        // The unlink below ignores its result, since a failure during the download means the
        // decrypted file was never made.
        cxlog::log(cxlog::Level::error, kLog, "Failed to migrate object id '{}'. Reason: '{}'", id,
                   cxsync::errorKind(e));
        // Plaintext that did not reach its place goes now, not only with the scratch folder.
        ::unlink(decryptionPath.utf8().c_str());
        return errorEntry(e);
    }
}

// Picks where a file goes: the wanted path if it is free or a folder, the same path if it already
// holds equal bytes, otherwise the first conflict name that is free or holds equal bytes. It
// creates nothing, so callers make the parent folder themselves.
cxfs::AbsolutePath V1ToLocalFS::resolveFileDestination(const cxfs::RelativePath& source,
                                                       const cxfs::RelativePath& destination,
                                                       bool sourceInSandbox) const {
    const auto unresolved = [&] {
        return CxCoreException(
            CxCoreException::FailedToResolveDestination,
            fmt::format("Failed to resolve destination path for '{}'", destination));
    };
    // Content placed under a scratch name would be deleted by the next run's cleanup. Checking the
    // first component is enough, as that cleanup looks only at the destination's top level.
    if (!destination.empty() && isScratchName(destination.native().begin()->string())) {
        throw unresolved();
    }
    const auto target = m_destination_path / destination;
    if (!existsNoFollow(target) || isDirectoryNoFollow(target)) {
        return target;
    }

    const auto sourcePath = (sourceInSandbox || !m_local_locker_path)
                                ? sandbox().path() / source
                                : *m_local_locker_path / source;
    // Hashing waits until the name is known to be taken, so a file with a free target is not read
    // an extra time.
    const auto digest = cxfs::calculateSha1(sourcePath);
    if (sameContent(target, digest)) {
        return target;
    }
    const auto folder = m_destination_path / destination.parent();
    for (unsigned index = 0; index < kConflictNames; ++index) {
        const auto candidate = folder / conflictFilename(destination.filename(), index);
        // Accepting a candidate with equal content keeps reruns stable: if "report_conflict.pdf"
        // already holds these bytes it is used again, and no "report_conflict(1).pdf" appears.
        if (!existsNoFollow(candidate) || sameContent(candidate, digest)) {
            return candidate;
        }
    }
    throw unresolved();
}

cxfs::Filename V1ToLocalFS::conflictFilename(const cxfs::Filename& name, unsigned index) const {
    const std::string suffix =
        index == 0 ? std::string("_conflict") : fmt::format("_conflict({})", index);
    std::string text = name.utf8();
    // The suffix goes before the last dot: "archive.tar.gz" becomes "archive.tar_conflict.gz", or
    // "archive.tar_conflict(2).gz" for index 2. Without a dot it is appended, as in
    // "README_conflict", and a leading dot counts too, so ".profile" becomes "_conflict.profile".
    const auto dot = text.rfind('.');
    text.insert(dot == std::string::npos ? text.size() : dot, suffix);
    return cxfs::Filename(text);
}

void V1ToLocalFS::decryptLockerV1File(const cxfs::AbsolutePath& file,
                                      const cxfs::AbsolutePath& output) const {
    // The qualified name is required: inside the class the plain name finds this two-argument
    // member and hides the free function. The key and the sandbox are added here, so this works
    // only while perform runs.
    cxcore::decryptLockerV1File(file, output, m_rsa_private_key, sandbox());
}

}  // namespace cxcore::migration
