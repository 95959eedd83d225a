/*
 * Answers questions about a bundle from the identifier and dictionary it was given, and derives a
 * display name from them. An absent dictionary and an absent key both read as no value, which lets
 * the name fall back to the identifier and then to "Unknown".
 */
#include "VexoLogger/Bundle.h"

#include "VexoLogger/BundleInfo.h"

namespace vexo {

Bundle::Bundle(std::optional<std::string> identifier, std::optional<InfoDictionary> infoDictionary)
    : m_identifier(std::move(identifier)), m_infoDictionary(std::move(infoDictionary)) {}

const std::shared_ptr<const Bundle>& Bundle::main() {
    // Never deleted, so the bundle stays usable while other static objects are destroyed at exit.
    static const auto* bundle = new std::shared_ptr<const Bundle>(std::make_shared<const Bundle>(
        std::string(bundleinfo::identifier),
        InfoDictionary{{"CFBundleName", std::string(bundleinfo::name)},
                       {"CFBundleIdentifier", std::string(bundleinfo::identifier)},
                       {"CFBundleShortVersionString", std::string(bundleinfo::shortVersion)},
                       {"CFBundleVersion", std::string(bundleinfo::buildNumber)}}));
    return *bundle;
}

std::optional<std::string> Bundle::infoValue(const std::string& key) const {
    if (!m_infoDictionary) {
        return std::nullopt;
    }
    const auto found = m_infoDictionary->find(key);
    if (found == m_infoDictionary->end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> Bundle::shortVersionString() const {
    return infoValue("CFBundleShortVersionString");
}

std::optional<std::string> bundleName(const Bundle& bundle) {
    // A name that is present but empty is returned as it is, without the fallback.
    if (auto name = bundle.infoValue("CFBundleName")) {
        return name;
    }
    if (!bundle.identifier()) {
        return std::nullopt;
    }
    const std::string& identifier = *bundle.identifier();
    auto end = identifier.size();
    // Walks the parts from the back, skipping empty ones: in "com.example." the part after the
    // last dot is empty, so end moves to 11 and "example" is returned.
    while (end > 0) {
        const auto dot = identifier.rfind('.', end - 1);
        const auto begin = dot == std::string::npos ? 0 : dot + 1;
        if (begin < end) {
            return identifier.substr(begin, end - begin);
        }
        if (dot == std::string::npos) {
            break;
        }
        end = dot;
    }
    return std::nullopt;
}

std::string bundleNameOrUnknown(const Bundle& bundle) {
    return bundleName(bundle).value_or("Unknown");
}

}  // namespace vexo
