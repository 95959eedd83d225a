/*
 * Supplies stub bodies for the whole FileSystem interface, so that a derived class overrides just
 * the operations it supports. The stubs read no argument, keep no state and leave their
 * out-parameters untouched, so they need no lock when calls arrive from several threads. PathInode
 * hands the statuses back as they are, which means an ENOSYS from here is the answer its own
 * caller gets.
 */
#include "pathfs/FileSystem.h"

#include <cerrno>

namespace pathfs {

using fuse::Context;
using fuse::Status;

Status DefaultFileSystem::Access(const std::string&, uint32_t, const Context&) { return ENOSYS; }
Status DefaultFileSystem::Chmod(const std::string&, uint32_t, const Context&) { return ENOSYS; }
Status DefaultFileSystem::Chown(const std::string&, uint32_t, uint32_t, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Create(const std::string&, uint32_t, uint32_t,
                                 std::shared_ptr<nodefs::File>&, const Context&) {
    return ENOSYS;
}
// PathInode::Lookup starts with GetAttr, so names cannot be looked up in a file system that keeps
// this stub: the lookup ends with this ENOSYS.
Status DefaultFileSystem::GetAttr(const std::string&, fuse::Attr&, const Context&) {
    return ENOSYS;
}
// ENODATA says that the attribute is not there, while ENOSYS would say that the operation itself
// is missing.
Status DefaultFileSystem::GetXAttr(const std::string&, const std::string&,
                                   std::vector<std::byte>&, const Context&) {
    return ENODATA;
}
Status DefaultFileSystem::Link(const std::string&, const std::string&, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::ListXAttr(const std::string&, std::vector<std::string>&, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Mkdir(const std::string&, uint32_t, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Mknod(const std::string&, uint32_t, uint32_t, const Context&) {
    return ENOSYS;
}
void DefaultFileSystem::OnMount(PathNodeFs*) {}
void DefaultFileSystem::OnUnmount() {}
Status DefaultFileSystem::Open(const std::string&, uint32_t, std::shared_ptr<nodefs::File>&,
                               const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::OpenDir(const std::string&, std::vector<fuse::DirEntry>&,
                                  const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Readlink(const std::string&, std::string&, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::RemoveXAttr(const std::string&, const std::string&, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Rename(const std::string&, const std::string&, uint32_t, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Rmdir(const std::string&, const Context&) {
    return ENOSYS;
}
void DefaultFileSystem::SetDebug(bool) {}
Status DefaultFileSystem::SetXAttr(const std::string&, const std::string&,
                                   std::span<const std::byte>, int, const Context&) {
    return ENOSYS;
}
std::optional<fuse::StatfsOut> DefaultFileSystem::StatFs(const std::string&) {
    return std::nullopt;
}
// PathNodeFs::String compares against this exact text to detect a class without its own String, so
// the two literals must change together.
std::string DefaultFileSystem::String() { return "defaultFileSystem"; }
Status DefaultFileSystem::Symlink(const std::string&, const std::string&, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Truncate(const std::string&, uint64_t, const Context&) {
    return ENOSYS;
}
Status DefaultFileSystem::Unlink(const std::string&, const Context&) { return ENOSYS; }
Status DefaultFileSystem::Utimens(const std::string&, const std::optional<fuse::Time>&,
                                  const std::optional<fuse::Time>&, const Context&) {
    return ENOSYS;
}

}  // namespace pathfs
