#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nodefs/File.h"
#include "nodefs/HandleMap.h"
#include "nodefs/Node.h"
#include "nodefs/Options.h"

namespace nodefs {

class FileSystemConnector;
class Inode;
struct ConnectorDir;

// The one mount of a connector.
struct FileSystemMount {
    Inode* mountInode = nullptr;
    Options options;
    // Guards children and parents of every inode of the mount.
    mutable std::shared_mutex treeLock;
    PortableHandleMap openFiles;
    FileSystemConnector* connector = nullptr;

    // Entry and attribute reply filling with this mount's timeouts and owner.
    void fillEntry(fuse::EntryOut& out) const;
    void fillAttr(fuse::AttrOut& out, uint64_t nodeId) const;
};

// A registered open file or directory handle; as a File it passes every operation to the
// unwrapped file.
struct OpenedFile : Handled, WithFlags {
    OpenedFile() : WithFlags(nullptr, {}, 0, 0) {}
    std::shared_ptr<ConnectorDir> dir;
};

// One inode of the tree the kernel currently knows.
class Inode : public Handled, public std::enable_shared_from_this<Inode> {
public:
    // A new unlinked inode over `node`; calls the node's SetInode.
    static std::shared_ptr<Inode> newInode(bool isDir, std::shared_ptr<Node> node);

    // A new child linked under `name`, still unregistered.
    std::shared_ptr<Inode> NewChild(std::string_view name, bool isDir, std::shared_ptr<Node> node);
    std::shared_ptr<Inode> GetChild(std::string_view name);
    void AddChild(std::string_view name, const std::shared_ptr<Inode>& child);
    std::shared_ptr<Inode> RmChild(std::string_view name);
    [[nodiscard]] bool IsDir() const { return m_isDir; }
    // One (parent, name) link, or none for the root and for a cut-off inode.
    std::optional<std::pair<std::shared_ptr<Inode>, std::string>> Parent();
    [[nodiscard]] bool HasChildren() const;
    [[nodiscard]] std::string String() const;

    // The last write-capable open file, else the first open file, else null.
    std::shared_ptr<File> AnyFile();
    // Copies of the open files whose open flags share a bit with `mask` (all for 0).
    std::vector<WithFlags> Files(uint32_t mask);

    [[nodiscard]] Node* node() const { return m_fsInode.get(); }
    [[nodiscard]] FileSystemMount* mount() const { return m_mount; }
    [[nodiscard]] FileSystemMount* mountPoint() const { return m_mountPoint; }
    [[nodiscard]] uint64_t Handle() const { return handle; }

private:
    friend class FileSystemConnector;

    void rmChildLocked(std::string_view name);

    std::mutex m_openFilesMutex;
    std::vector<std::shared_ptr<OpenedFile>> m_openFiles;
    std::shared_ptr<Node> m_fsInode;
    FileSystemMount* m_mount = nullptr;
    bool m_isDir = false;
    std::map<std::string, std::shared_ptr<Inode>, std::less<>> m_children;
    struct ParentData {
        std::weak_ptr<Inode> parent;
        Inode* key;
        std::string name;
        bool operator<(const ParentData& o) const {
            return key != o.key ? key < o.key : name < o.name;
        }
    };
    std::set<ParentData> m_parents;
    FileSystemMount* m_mountPoint = nullptr;
};

// Open flags that make a handle write-capable (WRONLY, RDWR, APPEND, CREAT, TRUNC).
inline constexpr uint32_t kWriteFlagsMask = 0x1 | 0x2 | 0x400 | 0x40 | 0x200;

}  // namespace nodefs
