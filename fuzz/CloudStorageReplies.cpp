// The cloud-storage client's readers of the service's reply bodies. Only the core's own
// exceptions may leave them; anything else (a library exception that slipped through, a crash)
// is a finding.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "cxcs/internal/Replies.h"
#include "cxexception/CxException.h"

namespace {

template <typename F>
void guarded(F&& f) {
    try {
        f();
    } catch (const cxexception::CxException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<std::string> body(std::string(reinterpret_cast<const char*>(data), size));
    using namespace cxcs::internal;
    guarded([&] { (void)parseQuotas(body); });
    guarded([&] { (void)parseUploads(body); });
    guarded([&] { (void)parseUploadedObjects(body); });
    guarded([&] { (void)parseDownloads(body); });
    std::set<cxcs::CloudStorageApi::Object> objects;
    guarded([&] { (void)parseObjectPage(body, objects); });
    return 0;
}
