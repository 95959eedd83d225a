#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cxfs/Path.h"
#include "cxrecords/SyncRecords.h"
#include "cxuuid/Uuid.h"
#include "support/Emulator.h"
#include "support/Members.h"
#include "support/MountedLocker.h"

namespace cxcore::sync {
class LockerData;
}

namespace e2e {

// The files at `paths` with every folder above them: what Device::entries lists of them.
std::set<std::string> withFolders(const std::vector<std::string>& paths);

// One device of a member: its own mounted copy of a cloud locker (own cipher folder, journal and
// icon cache) synchronised with the emulator through the locker sync's entry points.
class Device {
public:
    Device(const VaultsUser& member, const cxuuid::LockerID& locker);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    cxfs::AbsolutePath root() const;
    cxfs::AbsolutePath operator/(const std::string& relative) const;
    const VaultsUser& member() const { return m_member; }
    const cxuuid::LockerID& locker() const { return m_locker; }
    const LockerPlace& place() const { return m_place; }

    // Creates the file (and missing folders) with the content.
    void write(const std::string& relative, const std::string& content) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    bool offloaded(const std::string& relative) const;
    // Locker-relative paths of every file and folder, ".cxsync" left out, sorted.
    std::vector<std::string> entries() const;

    // A fresh sync context, as the facade builds one per call.
    std::shared_ptr<cxcore::sync::LockerData> context() const;
    cxcore::SyncResult sync() const;
    // Pins the journal's nodes at these paths, then syncs, so their content comes in.
    cxcore::SyncResultWithLoad syncLoading(const std::vector<std::string>& relatives) const;
    cxcore::SyncResult syncForce(const std::vector<std::string>& revert) const;
    // Syncs again, as the application's sync timer does, while a sync reports that it must be
    // rerun or lists a failed file (at most `attempts` syncs); returns the last result.
    cxcore::SyncResult settle(int attempts = 4) const;

    // Ends this process's mount, so that another process may serve the locker; mount() serves it
    // here again (after a dead server's mount point was released).
    void unmount();
    void mount();

private:
    const VaultsUser& m_member;
    cxuuid::LockerID m_locker;
    cxtest::ScratchDir m_dir;
    LockerPlace m_place;
    std::unique_ptr<MountedLocker> m_mount;
};

}  // namespace e2e
