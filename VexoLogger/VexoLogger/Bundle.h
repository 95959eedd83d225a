#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vexo {

// What the logger knows of a bundle: its identifier and its information dictionary. Bundles are
// told apart by identity (the object), never by their values. Immutable, so safe on any thread.
class Bundle {
public:
    using InfoDictionary = std::map<std::string, std::string>;

    Bundle(std::optional<std::string> identifier, std::optional<InfoDictionary> infoDictionary);

    // The application's bundle, made once from the compiled-in record; lives for the whole run.
    static const std::shared_ptr<const Bundle>& main();

    const std::optional<std::string>& identifier() const { return m_identifier; }
    const std::optional<InfoDictionary>& infoDictionary() const { return m_infoDictionary; }
    std::optional<std::string> infoValue(const std::string& key) const;
    // "CFBundleShortVersionString".
    std::optional<std::string> shortVersionString() const;
    bool isMain() const { return this == main().get(); }

private:
    std::optional<std::string> m_identifier;
    std::optional<InfoDictionary> m_infoDictionary;
};

// "CFBundleName" when present, else the last non-empty dot-separated part of the identifier.
std::optional<std::string> bundleName(const Bundle& bundle);
// The bundle's name, or "Unknown".
std::string bundleNameOrUnknown(const Bundle& bundle);

}  // namespace vexo
