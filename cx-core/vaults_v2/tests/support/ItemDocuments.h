#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

// Item documents as the service sends them, with every member filled (valid sizes, arbitrary
// bytes), for the tests of the records.
namespace vaultstest {

// Standard Base64 of `size` bytes that differ from call to call.
std::string b64OfSize(std::size_t size);
nlohmann::json fullItemKey();
nlohmann::json fullPendingShare();
nlohmann::json fullItem();

}  // namespace vaultstest
