#include "api/records/PendingShare.h"

#include "api/records/JsonReader.h"
#include "api/records/JsonWriter.h"

namespace api {

template <typename Form>
BasicPendingShare<Form> BasicPendingShare<Form>::read(const JsonObjectReader& r) {
    BasicPendingShare share;
    share.identityKeyID = r.required<std::string>("identity_key_id");
    share.email = r.required<std::string>("email");
    share.signature = r.required<std::string>("signature");
    share.deletedAt = r.optional<std::string>("deleted_at");
    share.dekInfo = r.required<std::string>("dek_info");
    share.version = r.required<std::string>("version");
    share.acls = r.required<std::vector<std::string>>("acls");
    return share;
}

template <typename Form>
void BasicPendingShare<Form>::write(JsonObjectWriter& w) const {
    w.required("identity_key_id", identityKeyID);
    w.required("email", email);
    w.required("signature", signature);
    w.optional("deleted_at", deletedAt);
    w.required("dek_info", dekInfo);
    w.required("version", version);
    w.required("acls", acls);
}

template struct BasicPendingShare<StrictForm>;
template struct BasicPendingShare<LenientForm>;

}  // namespace api
