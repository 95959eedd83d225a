/*
 * Provides the fallback and the forwarding behaviour of open files. DefaultFile answers without
 * touching anything, so a derived file falls back to ENOSYS for what it leaves out, while Flush
 * reports success. WithFlags adds data next to another File and passes each call on unchanged, and
 * it shares ownership of that file. Neither class takes a lock, so thread safety rests on the file
 * that does the work.
 */
#include "nodefs/File.h"

#include <cerrno>

namespace nodefs {

using fuse::Status;

Status DefaultFile::Allocate(uint64_t, uint64_t, uint32_t) { return ENOSYS; }
Status DefaultFile::Chmod(uint32_t) { return ENOSYS; }
Status DefaultFile::Chown(uint32_t, uint32_t) { return ENOSYS; }
Status DefaultFile::Flush() { return fuse::OK; }
Status DefaultFile::Fsync(int) { return ENOSYS; }
Status DefaultFile::GetAttr(fuse::Attr&) { return ENOSYS; }
Status DefaultFile::GetLk(uint64_t, const fuse::FileLock&, uint32_t, fuse::FileLock&) {
    return ENOSYS;
}
// Null marks the end of a chain of wrappers: this file has nothing inside it.
std::shared_ptr<File> DefaultFile::InnerFile() { return nullptr; }
Status DefaultFile::Read(std::span<std::byte>, int64_t, fuse::ReadResult&) { return ENOSYS; }
void DefaultFile::Release() {}
void DefaultFile::SetInode(Inode*) {}
Status DefaultFile::SetLk(uint64_t, const fuse::FileLock&, uint32_t) { return ENOSYS; }
Status DefaultFile::SetLkw(uint64_t, const fuse::FileLock&, uint32_t) { return ENOSYS; }
std::string DefaultFile::String() { return "defaultFile"; }
Status DefaultFile::Truncate(uint64_t) { return ENOSYS; }
Status DefaultFile::Utimens(const std::optional<fuse::Time>&, const std::optional<fuse::Time>&) {
    return ENOSYS;
}
// The count is cleared even though the call fails, so the caller does not read a stale number.
Status DefaultFile::Write(std::span<const std::byte>, int64_t, uint32_t& written) {
    written = 0;
    return ENOSYS;
}

// The wrapped file must not be null, as the forwarding methods dereference it unchecked.
// CreatedAttr starts empty; whoever creates a file fills it in afterwards.
WithFlags::WithFlags(std::shared_ptr<File> f, std::string description, uint32_t fuseFlags,
                     uint32_t openFlags)
    : file(std::move(f)),
      Description(std::move(description)),
      FuseFlags(fuseFlags),
      OpenFlags(openFlags) {}

Status WithFlags::Allocate(uint64_t off, uint64_t size, uint32_t mode) {
    return file->Allocate(off, size, mode);
}
Status WithFlags::Chmod(uint32_t perms) { return file->Chmod(perms); }
Status WithFlags::Chown(uint32_t uid, uint32_t gid) { return file->Chown(uid, gid); }
Status WithFlags::Flush() { return file->Flush(); }
Status WithFlags::Fsync(int flags) { return file->Fsync(flags); }
Status WithFlags::GetAttr(fuse::Attr& out) { return file->GetAttr(out); }
Status WithFlags::GetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags,
                        fuse::FileLock& out) {
    return file->GetLk(owner, lk, flags, out);
}
// Asks the wrapped file for its inner file instead of returning `file` itself, so a wrapper around
// a DefaultFile answers null.
std::shared_ptr<File> WithFlags::InnerFile() { return file->InnerFile(); }
Status WithFlags::Read(std::span<std::byte> dest, int64_t off, fuse::ReadResult& out) {
    return file->Read(dest, off, out);
}
void WithFlags::Release() { file->Release(); }
void WithFlags::SetInode(Inode* inode) { file->SetInode(inode); }
Status WithFlags::SetLk(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) {
    return file->SetLk(owner, lk, flags);
}
Status WithFlags::SetLkw(uint64_t owner, const fuse::FileLock& lk, uint32_t flags) {
    return file->SetLkw(owner, lk, flags);
}
// Names the wrapped file; Description is not part of the result.
std::string WithFlags::String() { return file->String(); }
Status WithFlags::Truncate(uint64_t size) { return file->Truncate(size); }
Status WithFlags::Utimens(const std::optional<fuse::Time>& atime,
                          const std::optional<fuse::Time>& mtime) {
    return file->Utimens(atime, mtime);
}
Status WithFlags::Write(std::span<const std::byte> data, int64_t off, uint32_t& written) {
    return file->Write(data, off, written);
}

}  // namespace nodefs
