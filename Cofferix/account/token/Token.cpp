/*
 * Fills a Token by position: the values must stay in the order of the struct's fields, because
 * swapping two strings would still compile.
 */
#include "account/token/Token.h"

#include "api/records/JsonReader.h"

namespace cofferix {

Token Token::read(const api::JsonObjectReader& r) {
    return {r.required<std::int64_t>("user_id"),         r.required<std::string>("token"),
            r.required<std::string>("renew_token"),      r.required<std::string>("expires_at"),
            r.required<std::string>("renew_expires_at"), r.required<std::string>("created_at"),
            r.required<std::string>("updated_at")};
}

}  // namespace cofferix
