// The sharing records as the application reads them: the share answer, a share request, the
// decline body and the share management bodies. A reader returns records or refuses the body
// with a DecodingError, never another error; what was read writes out and reads back the same.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "Invariant.h"
#include "api/records/DecodingError.h"
#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"
#include "sharing/records/ShareItemModel.h"
#include "sharing/records/ShareItemResponse.h"
#include "sharing/records/ShareManagementRecords.h"
#include "sharing/records/ShareRejectItemRequest.h"

namespace {

using fuzzsupport::require;

// Reads `body` as T; a record read writes out to JSON that reads as the same JSON again.
template <typename T>
void roundTrips(const nlohmann::json& body) {
    T read;
    if (!fuzzsupport::accepted<api::DecodingError>([&] { read = api::decodeJson<T>(body); })) {
        return;
    }
    const nlohmann::json written = api::writeValue(read);
    nlohmann::json again;
    require(fuzzsupport::accepted<api::DecodingError>(
                [&] { again = api::writeValue(api::decodeJson<T>(written)); }),
            "a written record reads back");
    require(again == written, "a record reads back unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    nlohmann::json body;
    if (!fuzzsupport::accepted<api::DecodingError>([&] { body = api::parseJson(bytes); })) {
        return 0;
    }
    roundTrips<api::ShareItemResponse>(body);
    roundTrips<std::vector<api::ShareItemModel>>(body);
    roundTrips<api::ShareRejectItemRequest>(body);
    roundTrips<std::vector<api::DeleteUserFromSharedLockerRequestBodyElement>>(body);
    roundTrips<std::vector<api::LeaveFromSharedLockerRequestBodyElement>>(body);
    roundTrips<api::GetSharesRequestBody>(body);
    return 0;
}
