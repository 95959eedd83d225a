/*
 * Maps the name of a missing JSON member to its error code. The rows are constant data; the first
 * look-up copies them into a hash map that lasts until the program ends, and later look-ups only
 * read it. Different keys may share a code, as page and pages do with 1050, so a code does not
 * always identify one key.
 */
#include "cxjson/Keys.h"

#include <utility>

#include "cxjson/CxJsonException.h"

namespace cxjson::keys {
namespace {

// In this order; where a key comes twice the first row counts.
constexpr std::pair<std::string_view, std::uint32_t> kRows[] = {
    {"identity_key_id", 1088},
    {"sharer_identity_key_id", 1064},
    {"item_id", 1029},
    {"version", 1086},
    {"tree", 1072},
    {"type", 1073},
    {"id", 1024},
    {"url", 1079},
    {"path", 1053},
    {"size", 1069},
    {"modtime", 1043},
    {"checksum", 1005},
    {"isDeleted", 1026},
    {"iv", 1035},
    {"tag", 1071},
    {"key", 1036},
    {"icons", 1023},
    {"page", 1050},
    {"pages", 1050},
    {"metadata", 1042},
    {"public_key", 1055},
    {"encrypted_item_private_key", 1018},
    {"item_signature", 1032},
    {"encrypted_value_key", 1021},
    {"secret_public_key", 1058},
    {"encrypted_secret_private_key", 1020},
    {"secret_signature", 1060},
    {"item_versions", 1033},
    {"folder_id", 1022},
    {"keys", 1037},
    {"item_key", 1030},
    {"value_version", 1085},
    {"items", 1034},
    {"value", 1082},
    {"value_signature", 1084},
    {"editor_signature", 1016},
    {"dek_info", 1011},
    {"updated_at", 1074},
    {"last_used_at", 1038},
    {"email", 1017},
    {"organization_user_status", 1049},
    {"sharer_email", 1063},
    {"sharer_organization_user_status", 1065},
    {"status", 1070},
    {"sharer_signature", 1066},
    {"deleted_at", 1012},
    {"item_acls", 1027},
    {"signature", 1068},
    {"acls", 1003},
    {"pending_shares", 1054},
    {"editor_identity_key_id", 1015},
    {"sharer_user_id", 1067},
    {"user_id", 1081},
    {"organization_key_uuid", 1048},
    {"secret_version", 1061},
    {"item_deleted_at", 1028},
    {"identity_key_item_deleted_at", 1025},
    {"item_secret_signature", 1031},
    {"secret_sharer_signature", 1059},
    {"encrypted_secret_key", 1019},
    {"secret", 1057},
    {"secret_editor_signature", 1056},
    {"value_secret_signature", 1083},
    {"container_encryption_secret_key", 1007},
    {"container_signing_secret_key", 1008},
    {"volume_key", 1087},
    {"crypto_version", 1009},
    {"shard_url", 1062},
    {"config_version", 1006},
    {"name", 1044},
    {"marked_for_deletion", 1041},
    {"locker_id", 1040},
    {"upload_id", 1075},
    {"uploaded_objects", 1077},
    {"uploaded_object_id", 1076},
    {"upload_parts", 1052},
    {"uploads", 1078},
    {"available", 1004},
    {"used", 1080},
    {"limit", 1039},
    {"downloads", 1014},
    {"url", 1013},
    {"nextCloudObjectDownloads", 1045},
    {"userId", 1081},
    {"created_at", 1010},
    {"part_number", 1051},
    {"url", 1079},
    {"uploadable_objects", 1089},
    {"next", 1090},
    {"nextcloud_path", 1091},
    {"items", 1092},
};

}  // namespace

const std::unordered_map<std::string, std::uint32_t>& jsonKeyToErrorCode() {
    // Initialising a function-local static is thread-safe: concurrent first callers wait for one
    // fill and then share the map without a lock.
    static const std::unordered_map<std::string, std::uint32_t> table = [] {
        std::unordered_map<std::string, std::uint32_t> rows;
        for (const auto& [key, code] : kRows) {
            // Row order matters because emplace leaves an existing entry alone: items keeps 1034
            // despite the later 1092, and url keeps 1079 despite 1013. Assigning through
            // operator[] would let the last row win.
            rows.emplace(std::string(key), code);  // keeps the first row of a key
        }
        return rows;
    }();
    return table;
}

// A key without a row is not a failure here: identity_id, for one, yields 1099.
std::uint32_t errorCodeForKey(std::string_view key) {
    const auto& table = jsonKeyToErrorCode();
    // The map's default hash takes only std::string, so the view is copied for the look-up.
    // Matching is exact, including upper and lower case.
    const auto row = table.find(std::string(key));
    return row == table.end() ? CxJsonException::UnlistedFieldMissing : row->second;
}

}  // namespace cxjson::keys
