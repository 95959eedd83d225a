#include "fuse/Trace.h"

#include <fmt/format.h>

#include "fuse/Flags.h"
#include "fuse/Log.h"
#include "fuse/Request.h"

namespace fuse {

std::string Print(const ForgetIn& r) { return fmt::format("{{Nlookup={}}}", r.Nlookup); }
std::string Print(const BatchForgetIn& r) { return fmt::format("{{Count={}}}", r.Count); }
std::string Print(const GetAttrIn&) { return {}; }

std::string Print(const SetAttrIn& r) {
    std::string s;
    auto part = [&s](const std::string& p) {
        if (!s.empty()) {
            s += ", ";
        }
        s += p;
    };
    if (r.Valid & FATTR_MODE) part(fmt::format("mode 0{:o}", r.Mode));
    if (r.Valid & FATTR_UID) part(fmt::format("uid {}", r.Uid));
    if (r.Valid & FATTR_GID) part(fmt::format("gid {}", r.Gid));
    if (r.Valid & FATTR_SIZE) part(fmt::format("size {}", r.Size));
    if (r.Valid & FATTR_ATIME) part(fmt::format("atime {}.{:09d}", r.Atime, r.Atimensec));
    if (r.Valid & FATTR_MTIME) part(fmt::format("mtime {}.{:09d}", r.Mtime, r.Mtimensec));
    if (r.Valid & FATTR_FH) part(fmt::format("fh {}", r.Fh));
    return "{" + s + "}";
}

std::string Print(const MknodIn& r) { return fmt::format("{{0{:o}, {}}}", r.Mode, r.Rdev); }
std::string Print(const MkdirIn& r) { return fmt::format("{{0{:o} (0{:o})}}", r.Mode, r.Umask); }
std::string Print(const Rename1In& r) { return fmt::format("{{i{}}}", r.Newdir); }
std::string Print(const RenameIn& r) { return fmt::format("{{i{} {:x}}}", r.Newdir, r.Flags); }
std::string Print(const LinkIn& r) { return fmt::format("{{Oldnodeid: {}}}", r.Oldnodeid); }
std::string Print(const OpenIn& r) {
    return fmt::format("{{{}}}", FlagString(OpenFlagNames(), r.Flags, "O_RDONLY"));
}
std::string Print(const CreateIn& r) {
    return fmt::format("{{0{:o} [{}]}}", r.Mode, FlagString(OpenFlagNames(), r.Flags, "O_RDONLY"));
}
std::string Print(const ReadIn& r) {
    return fmt::format("{{Fh {} [{} +{}) {}}}", r.Fh, r.Offset, r.Size,
                       FlagString(ReadFlagNames(), r.ReadFlags));
}
std::string Print(const WriteIn& r) {
    return fmt::format("{{Fh {} [{} +{}) {}}}", r.Fh, r.Offset, r.Size,
                       FlagString(WriteFlagNames(), r.WriteFlags));
}
std::string Print(const ReleaseIn& r) {
    return fmt::format("{{Fh {} {} {} L{}}}", r.Fh, FlagString(OpenFlagNames(), r.Flags),
                       FlagString(ReleaseFlagNames(), r.ReleaseFlags), r.LockOwner);
}
std::string Print(const FlushIn& r) { return fmt::format("{{Fh {}}}", r.Fh); }
std::string Print(const FsyncIn& r) {
    return fmt::format("{{Fh {} Flags {:x}}}", r.Fh, r.FsyncFlags);
}
std::string Print(const SetXAttrIn& r) {
    return fmt::format("{{sz {} f{:o}}}", r.Size, r.Flags);
}
std::string Print(const GetXAttrIn& r) { return fmt::format("{{sz {}}}", r.Size); }
std::string Print(const InitIn& r) {
    return fmt::format("{{{}.{} Ra 0x{:x} {}}}", r.Major, r.Minor, r.MaxReadAhead,
                       FlagString(InitFlagNames(), r.Flags));
}
std::string Print(const LkIn& r) {
    return fmt::format("fuse.LkIn: {{Fh:{} Owner:{} Lk:{{Start:{} End:{} Typ:{} Pid:{}}} "
                       "LkFlags:{}}}",
                       r.Fh, r.Owner, r.Lk.Start, r.Lk.End, r.Lk.Typ, r.Lk.Pid, r.LkFlags);
}
std::string Print(const AccessIn& r) {
    return fmt::format("{{u={} g={} {}}}", r.hdr.Uid, r.hdr.Gid,
                       FlagString(AccessMaskNames(), r.Mask));
}
std::string Print(const InterruptIn& r) { return fmt::format("{{ix {}}}", r.Unique); }
std::string Print(const IoctlIn& r) {
    return fmt::format("fuse._IoctlIn: {{Fh:{} Flags:{} Cmd:{} Arg:{} InSize:{} OutSize:{}}}",
                       r.Fh, r.Flags, r.Cmd, r.Arg, r.InSize, r.OutSize);
}
std::string Print(const NotifyRetrieveIn& r) {
    return fmt::format("{{[{} +{})}}", r.Offset, r.Size);
}
std::string Print(const FallocateIn& r) {
    return fmt::format("{{Fh {} [{} +{}) mod 0{:o}}}", r.Fh, r.Offset, r.Length, r.Mode);
}
std::string Print(const LseekIn& r) {
    static constexpr const char* kWhence[] = {"SET", "CUR", "END", "DATA", "HOLE"};
    return fmt::format("{{Fh {} [{} +{})}}", r.Fh, r.Whence < 5 ? kWhence[r.Whence] : "",
                       r.Offset);
}
std::string Print(const CopyFileRangeIn& r) {
    return fmt::format("{{Fh {} [{} +{}) => i{} Fh {} [{}, {})}}", r.FhIn, r.OffIn, r.Len,
                       r.NodeIdOut, r.FhOut, r.OffOut, r.Len);
}
std::string Print(const EntryOut& r) { return r.String(); }
std::string Print(const AttrOut& r) { return r.String(); }
std::string Print(const OpenOut& r) { return r.String(); }
std::string Print(const CreateOut& r) { return r.String(); }
std::string Print(const WriteOut& r) { return fmt::format("{{{}b }}", r.Size); }
std::string Print(const StatfsOut& r) { return r.String(); }
std::string Print(const InitOut& r) {
    return fmt::format("{{{}.{} Ra 0x{:x} {} {}/{} Wr 0x{:x} Tg 0x{:x}}}", r.Major, r.Minor,
                       r.MaxReadAhead, FlagString(InitFlagNames(), r.Flags),
                       r.CongestionThreshold, r.MaxBackground, r.MaxWrite, r.TimeGran);
}
std::string Print(const LkOut& r) {
    return fmt::format("fuse.LkOut: {{Lk:{{Start:{} End:{} Typ:{} Pid:{}}}}}", r.Lk.Start,
                       r.Lk.End, r.Lk.Typ, r.Lk.Pid);
}
std::string Print(const LseekOut& r) { return fmt::format("{{{}}}", r.Offset); }
std::string Print(const NotifyInvalEntryOut& r) {
    return fmt::format("{{parent i{} sz {}}}", r.Parent, r.NameLen);
}
std::string Print(const NotifyInvalInodeOut& r) {
    return fmt::format("{{i{} [{} +{})}}", r.Ino, r.Off, r.Length);
}
std::string Print(const NotifyStoreOut& r) {
    return fmt::format("{{i{} [{} +{})}}", r.Nodeid, r.Offset, r.Size);
}
std::string Print(const NotifyRetrieveOut& r) {
    return fmt::format("{{> {}: i{} [{} +{})}}", r.NotifyUnique, r.Nodeid, r.Offset, r.Size);
}
std::string Print(const NotifyInvalDeleteOut& r) {
    return fmt::format("{{parent i{} ch i{} sz {}}}", r.Parent, r.Child, r.NameLen);
}

std::string Request::InputDebug() const {
    std::string val;
    if (handler != nullptr && handler->DecodeIn != nullptr && inData != nullptr) {
        val = handler->DecodeIn(inData) + " ";
    }
    std::string names;
    if (fileNameCount > 0) {
        names = "[";
        for (int i = 0; i < fileNameCount; ++i) {
            names += (i ? " " : "") + Quote(filenames[i]);
        }
        names += "]";
        if (!arg.empty()) {
            names += fmt::format(" {}b", arg.size());
        }
    }
    return fmt::format("rx {}: {} i{} {}{}", inHeader().Unique, OperationName(inHeader().Opcode),
                       inHeader().NodeId, val, names);
}

std::string Request::OutputDebug() {
    std::string dataStr;
    if (handler != nullptr && handler->DecodeOut != nullptr && handler->OutputSize > 0) {
        dataStr = handler->DecodeOut(outBuf + sizeof(OutHeader));
        if (dataStr.size() > 1024) {
            dataStr = dataStr.substr(0, 1024) + " ...trimmed";
        }
    }
    const size_t max = 8;
    const size_t n = fdData ? fdData->Size() : flatData.size();
    std::string flatStr;
    if (n > 0) {
        if (handler != nullptr && handler->FileNameOut) {
            std::string_view s(reinterpret_cast<const char*>(flatData.data()), flatData.size());
            while (!s.empty() && s.back() == '\0') {
                s.remove_suffix(1);
            }
            flatStr = " " + Quote(s);
        } else {
            std::string spl;
            if (fdData) {
                spl = " (fd data)";
            } else {
                const size_t l = std::min(n, max);
                spl = " " + Quote(std::string_view(
                                reinterpret_cast<const char*>(flatData.data()), l));
                if (n > max) {
                    spl += "...";
                }
            }
            flatStr = fmt::format(" {}b data{}", n, spl);
        }
    }
    std::string tail = dataStr + flatStr;
    if (!tail.empty()) {
        tail = ", " + tail;
    }
    return fmt::format("tx {}:     {}{}", inHeader().Unique, status.String(), tail);
}

}  // namespace fuse
