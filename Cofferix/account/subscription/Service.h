#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "api/records/EnumText.h"

namespace api {
class JsonObjectReader;
class JsonObjectWriter;
}  // namespace api

namespace cofferix {

// One subscription of the user, as GET "/v1/users/services" lists them and the settings keep
// the active ones. Every key is required; dates are in the account service's form.
struct Service {
    static constexpr std::string_view kRecordName = "Service";

    // The product the subscription is for.
    struct Info {
        static constexpr std::string_view kRecordName = "Info";

        enum class Identifier { locker, lockerBusiness };

        std::int64_t id = 0;
        std::chrono::sys_seconds createdAt{};
        std::chrono::sys_seconds updatedAt{};
        std::string name;
        Identifier identifier = Identifier::locker;
        std::string type;

        static Info read(const api::JsonObjectReader& reader);
        void write(api::JsonObjectWriter& writer) const;
        friend bool operator==(const Info&, const Info&) = default;
    };

    std::int64_t id = 0;
    std::chrono::sys_seconds createdAt{};
    std::chrono::sys_seconds updatedAt{};
    Info info;
    std::chrono::sys_seconds expiresAt{};
    bool active = false;
    std::string subscriptionType;  // the plan's name

    static Service read(const api::JsonObjectReader& reader);
    void write(api::JsonObjectWriter& writer) const;
    friend bool operator==(const Service&, const Service&) = default;
};

}  // namespace cofferix

template <>
struct api::EnumText<cofferix::Service::Info::Identifier> {
    using K = cofferix::Service::Info::Identifier;
    static constexpr std::pair<K, std::string_view> cases[] = {
        {K::locker, "locker"},
        {K::lockerBusiness, "locker_business"},
    };
};
