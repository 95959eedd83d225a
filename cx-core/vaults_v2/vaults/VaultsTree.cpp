#include "vaults/VaultsTree.h"

#include <fmt/format.h>

#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

#include "cxcrypto/Hash.h"
#include "cxcrypto/Helper.h"
#include "cxexception/CxCoreException.h"
#include "cxjson/DirectReader.h"
#include "cxjson/Json.h"
#include "cxjson/Keys.h"
#include "cxjson/Writer.h"
#include "cxlog/Log.h"
#include "sync/NodeType.h"
#include "vaults/ReadGuard.h"

namespace cxsync {

namespace keys = cxjson::keys::treemetadatanode;
using cxcore::CxCoreException;
using cxjson::getStringRef;
using cxjson::getValue;

namespace {

// The location of an encrypted object, in a file node and in the icons object.
constexpr std::string_view kUrlKey = "url";

RemoteUrl readUrl(const nlohmann::json& json) {
    const auto& text = getStringRef(json, kUrlKey);
    try {
        return cxuuid::CloudFileID::fromString(text);
    } catch (const cxuuid::UuidException&) {
        return text;  // an object stored by an older release, named by its path
    }
}

std::string urlText(const RemoteUrl& url) {
    if (const auto* id = std::get_if<cxuuid::CloudFileID>(&url)) {
        return id->toString();
    }
    return std::get<std::string>(url);
}

template <std::size_t N>
std::array<std::uint8_t, N> readFixed(const nlohmann::json& json, std::string_view key) {
    return cxcrypto::helper::fromBase64<std::array<std::uint8_t, N>>(getStringRef(json, key));
}

template <std::size_t N>
std::string base64(const std::array<std::uint8_t, N>& bytes) {
    return cxcrypto::helper::toBase64(std::as_bytes(std::span(bytes)));
}

}  // namespace

void from_json(const nlohmann::json& json, TreeMetadataNode& node) {
    cxcore::vaults_v2::readGuarded("tree node", [&] {
        const auto& typeText = getStringRef(json, keys::kTypeKey);
        if (!nodeTypeExist(typeText)) {
            throw CxCoreException(
                CxCoreException::InvalidTreeType,
                fmt::format("Invalid type: {}. Available types: file, directory", typeText));
        }
        const auto type = toNodeType(typeText);
        cxfs::RelativePath path;
        if (json.contains(keys::kPathKey)) {
            const auto& text = json.at(keys::kPathKey);
            // A path that is no text raises the JSON library's own error, as before.
            if (!text.is_string()) {
                text.get<std::string>();
            }
            path = cxfs::convertPath(text.get_ref<const std::string&>());
        } else if (type == NodeType::file) {
            throw cxjson::CxJsonException(cxjson::keys::errorCodeForKey(keys::kPathKey),
                                          fmt::format("{} field is missing", keys::kPathKey));
        }
        const auto id = cxuuid::NodeID::fromString(getStringRef(json, keys::kIdKey));
        const auto modtime = getValue<std::int64_t>(json, keys::kModtimeKey);
        const bool deleted =
            cxjson::getOptionalValue<bool>(json, keys::kIsDeletedKey).value_or(false);
        if (type == NodeType::directory) {
            node = TreeMetadataNode::createDirectory(std::move(path), id, modtime, deleted);
            return;
        }
        auto url = readUrl(json);
        const FileSize size(getValue<std::uint64_t>(json, keys::kSizeKey));
        const auto checksum =
            cxcrypto::sha1::parseSha1Prefix(getStringRef(json, keys::kChecksumKey));
        FileKey fileKey(readFixed<32>(json, keys::kKeyKey), readFixed<16>(json, keys::kIvKey),
                        readFixed<16>(json, keys::kTagKey));
        node = TreeMetadataNode::createFile(std::move(path), id, size, modtime, checksum,
                                            std::move(url), std::move(fileKey), deleted);
    });
}

void to_json(nlohmann::json& json, const TreeMetadataNode& node) {
    json = nlohmann::json::object();
    json[std::string(keys::kTypeKey)] = std::string(toString(node.type));
    json[std::string(keys::kIdKey)] = node.id.toString();
    json[std::string(keys::kPathKey)] = node.path.unixString();
    json[std::string(keys::kSizeKey)] = node.size.get();
    json[std::string(keys::kModtimeKey)] = node.modtime;
    json[std::string(keys::kChecksumKey)] =
        node.checksum ? cxcrypto::sha1::addSha1Prefix(*node.checksum) : std::string();
    json[std::string(keys::kKeyKey)] = node.fileKey ? base64(node.fileKey->key) : std::string();
    json[std::string(keys::kIvKey)] = node.fileKey ? base64(node.fileKey->iv) : std::string();
    json[std::string(keys::kTagKey)] = node.fileKey ? base64(node.fileKey->tag) : std::string();
    json[std::string(kUrlKey)] = node.url ? urlText(*node.url) : std::string();
    json[std::string(keys::kIsDeletedKey)] = node.isDeleted;
}

void from_json(const nlohmann::json& json, IconsReference& icons) {
    cxcore::vaults_v2::readGuarded("icons reference", [&] {
        auto url = readUrl(json);
        icons =
            IconsReference(std::move(url), readFixed<32>(json, keys::kKeyKey),
                           readFixed<16>(json, keys::kIvKey), readFixed<16>(json, keys::kTagKey));
    });
}

void to_json(nlohmann::json& json, const IconsReference& icons) {
    json = nlohmann::json::object();
    json[std::string(kUrlKey)] = urlText(icons.url);
    json[std::string(keys::kKeyKey)] = base64(icons.key);
    json[std::string(keys::kIvKey)] = base64(icons.iv);
    json[std::string(keys::kTagKey)] = base64(icons.tag);
}

}  // namespace cxsync

namespace cxcore::vaults_v2 {

namespace treekeys = cxjson::keys::treemetadata;
using cxsync::NodeType;

namespace {

constexpr std::string_view kExpectedVersions = "2.0.0 or 3.0.0";
constexpr std::size_t kNodeTextSize = 400;

[[noreturn]] void fail(CxCoreException::ErrorCodes code, std::string message) {
    throw CxCoreException(code, std::move(message));
}

[[noreturn]] void failMismatch() {
    fail(CxCoreException::SerializedTreeMetadataMismatch,
         "Serialized tree hasn't passed validity checks: mismatch has been detected between "
         "serialized and deserialized tree");
}

// The first node in map order whose parent is `path`. The root counts as a child of itself:
// a root that is a file is refused with itself named twice.
const cxsync::TreeMetadataNode* firstChild(const NodeMap& tree, const cxfs::RelativePath& path) {
    if (path.empty()) {
        for (const auto& [key, node] : tree) {
            if (key.parent().empty()) {
                return &node;
            }
        }
        return nullptr;
    }
    // Everything below "p" lies in the range of texts that begin with "p/"; "p/\x01" is the
    // lowest such text a name can make (names hold no zero byte).
    const auto prefix = path.utf8() + "/";
    for (auto it = tree.lower_bound(cxfs::RelativePath(prefix + "\x01"));
         it != tree.end() && it->first.utf8().starts_with(prefix); ++it) {
        if (it->first.parent() == path) {
            return &it->second;
        }
    }
    return nullptr;
}

bool climbsUp(const std::string& text) {
    return text.starts_with("../") || text.find("/../") != std::string::npos;
}

void validate(const NodeMap& tree) {
    std::unordered_set<cxuuid::NodeID> ids;
    ids.reserve(tree.size());
    for (const auto& [path, node] : tree) {
        if (!tree.contains(path.parent())) {
            fail(CxCoreException::TreeNodeHasNoParent,
                 fmt::format("Directory tree is not valid, there is a node {} without parent",
                             path));
        }
        if (climbsUp(path.unixString())) {
            fail(CxCoreException::TreeNodeHasParentReference,
                 fmt::format("Path {} has reference to parent nodes", path.unixString()));
        }
        if (node.type == NodeType::file) {
            if (const auto* child = firstChild(tree, path)) {
                fail(CxCoreException::TreeFileNodeHasChildren,
                     fmt::format("File node {} has children {}", path, child->path));
            }
        }
        if (!ids.insert(node.id).second) {
            fail(CxCoreException::TreeMetadataContainsDuplicateNodeId,
                 fmt::format("Detected duplicate node id {}", node.id.toString()));
        }
    }
    if (!tree.contains(cxfs::RelativePath())) {
        fail(CxCoreException::TreeRootNodeDoesNotExist, "Tree root node doesn't exist");
    }
}

}  // namespace

namespace {

// One element of the node array, added to the tree; raises as deserializeNodeTree does for it.
void addNode(NodeMap& tree, const nlohmann::json& element) {
    if (!element.is_object()) {
        fail(CxCoreException::TreeNodeIsNotAnObject, "Invalid tree node object");
    }
    cxsync::TreeMetadataNode node;
    from_json(element, node);
    auto path = node.path;
    const auto [at, inserted] = tree.try_emplace(std::move(path), std::move(node));
    if (!inserted) {
        fail(CxCoreException::DuplicateNodePathDetected,
             fmt::format("Duplicate node found: {}", at->first));
    }
}

}  // namespace

NodeMap deserializeNodeTree(const nlohmann::json& json) {
    return readGuarded("tree", [&] {
        if (!json.is_array()) {
            fail(CxCoreException::TreeIsNotArrayOfNodes,
                 "Invalid JSON tree object. Tree object must be an array of nodes");
        }
        NodeMap tree;
        for (const auto& element : json) {
            addNode(tree, element);
        }
        validate(tree);
        return tree;
    });
}

nlohmann::json serializeNodeTree(const NodeMap& tree) {
    auto array = nlohmann::json::array();
    array.get_ref<nlohmann::json::array_t&>().reserve(tree.size());
    for (const auto& entry : tree) {
        nlohmann::json element;
        to_json(element, entry.second);
        array.push_back(std::move(element));
    }
    const auto readBack = deserializeNodeTree(array);
    if (readBack.size() == tree.size() &&
        std::equal(readBack.begin(), readBack.end(), tree.begin())) {
        return array;
    }
    for (const auto& [path, node] : readBack) {
        const auto it = tree.find(path);
        if (it == tree.end() || !(it->second == node)) {
            cxlog::log(cxlog::Level::error, "treemetadata",
                       "Deserialized tree differs from input tree at '{}'", path);
        }
    }
    failMismatch();
}

namespace {

void readVersion(const nlohmann::json& json, VaultsTree& tree) {
    const auto versionText = cxjson::getValue<std::string>(json, treekeys::kVersionKey);
    const auto version = cxutil::Version::parse(versionText);
    if (!version) {
        fail(CxCoreException::InvalidTreeMetadataVersion,
             fmt::format("Invalid tree metadata version. decoded: {}, expected: {}", versionText,
                         kExpectedVersions));
    }
    if ((version->major != 2 && version->major != 3) || version->minor != 0 ||
        version->patch != 0) {
        fail(CxCoreException::InvalidTreeMetadataVersion,
             fmt::format("Invalid tree metadata version. decoded: {}, expected: {}",
                         version->toString(), kExpectedVersions));
    }
    tree.version = *version;
}

void readIcons(const nlohmann::json& json, VaultsTree& tree) {
    const auto icons = json.find(treekeys::kIconsKey);
    if (icons != json.end() && !icons->is_null()) {
        cxsync::IconsReference reference;
        from_json(cxjson::getObject(json, treekeys::kIconsKey), reference);
        tree.icons = std::move(reference);
    }
}

using Json = nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// Parses a tree document and hands each element of its top-level "tree" array over as soon as
// it is complete, so only one node's JSON exists at a time; everything else of the document is
// kept as the JSON parser would keep it (the last of repeated keys counts). A document that is
// no object is kept whole.
class StreamedTreeDocument final : public nlohmann::json_sax<Json> {
public:
    StreamedTreeDocument(std::function<void()> treeStarts, std::function<void(Json&&)> element)
        : m_treeStarts(std::move(treeStarts)), m_element(std::move(element)) {}

    const Json& document() const { return m_document; }
    // Whether the document's "tree" member is an array, whose elements went to `element`.
    bool treeStreamed() const { return m_treeStreamed; }

    bool null() override {
        return scalar([](DomBuilder& b) { return b.null(); });
    }
    bool boolean(bool value) override {
        return scalar([&](DomBuilder& b) { return b.boolean(value); });
    }
    bool number_integer(number_integer_t value) override {
        return scalar([&](DomBuilder& b) { return b.number_integer(value); });
    }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar([&](DomBuilder& b) { return b.number_unsigned(value); });
    }
    bool number_float(number_float_t value, const string_t& text) override {
        return scalar([&](DomBuilder& b) { return b.number_float(value, text); });
    }
    bool string(string_t& value) override {
        return scalar([&](DomBuilder& b) { return b.string(value); });
    }
    bool binary(binary_t& value) override {
        return scalar([&](DomBuilder& b) { return b.binary(value); });
    }
    bool start_object(std::size_t size) override {
        if (!m_builder && m_level == 0) {
            m_document = Json::object();
            m_level = 1;
            return true;
        }
        return open([&](DomBuilder& b) { return b.start_object(size); });
    }
    bool start_array(std::size_t size) override {
        if (!m_builder && m_level == 1 && m_key == treekeys::kTreeKey) {
            startTree(true);
            m_level = 2;
            return true;
        }
        return open([&](DomBuilder& b) { return b.start_array(size); });
    }
    bool key(string_t& key) override {
        if (m_builder) {
            return m_builder->key(key);
        }
        m_key = key;
        return true;
    }
    bool end_object() override {
        return close([](DomBuilder& b) { return b.end_object(); });
    }
    bool end_array() override {
        return close([](DomBuilder& b) { return b.end_array(); });
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // As the parser raises it when it builds the document itself.
        if (const auto* parse = dynamic_cast<const Json::parse_error*>(&error)) {
            throw *parse;
        }
        throw error;
    }

private:
    void startTree(bool streamed) {
        m_treeStreamed = streamed;
        m_document.erase(std::string(treekeys::kTreeKey));
        m_treeStarts();
    }

    // A value begins where no builder runs: the whole document, a member of the top object or
    // an element of the tree array.
    void begin() {
        Json* target = &m_document;
        if (m_level == 1) {
            if (m_key == treekeys::kTreeKey) {
                startTree(false);
            }
            target = &(m_document[m_key] = Json());
        } else if (m_level == 2) {
            m_current = Json();
            target = &m_current;
        }
        m_builder = std::make_unique<DomBuilder>(*target, true);
    }

    void finish() {
        m_builder.reset();
        if (m_level == 2) {
            m_element(std::move(m_current));
            m_current = Json();
        }
    }

    template <typename Forward>
    bool scalar(Forward forward) {
        if (!m_builder) {
            begin();
        }
        const bool ok = forward(*m_builder);
        if (m_open == 0) {
            finish();
        }
        return ok;
    }

    template <typename Forward>
    bool open(Forward forward) {
        if (!m_builder) {
            begin();
        }
        ++m_open;
        return forward(*m_builder);
    }

    template <typename Forward>
    bool close(Forward forward) {
        if (!m_builder) {
            --m_level;  // the tree array or the top object ends
            return true;
        }
        const bool ok = forward(*m_builder);
        if (--m_open == 0) {
            finish();
        }
        return ok;
    }

    std::function<void()> m_treeStarts;
    std::function<void(Json&&)> m_element;
    Json m_document;
    Json m_current;
    std::unique_ptr<DomBuilder> m_builder;
    std::string m_key;
    int m_level = 0;  // 0 the document, 1 inside the top object, 2 inside its tree array
    int m_open = 0;   // containers the builder has open
    bool m_treeStreamed = false;
};

}  // namespace

void from_json(const nlohmann::json& json, VaultsTree& tree) {
    readGuarded("tree", [&] {
        readVersion(json, tree);
        // The node array is read in place: a copy of a large tree's document costs as much as
        // reading it.
        if (!json.contains(treekeys::kTreeKey) || !json.at(treekeys::kTreeKey).is_array()) {
            cxjson::getArray(json, treekeys::kTreeKey);  // raises the missing or wrong-type error
        }
        tree.tree = deserializeNodeTree(json.at(treekeys::kTreeKey));
        readIcons(json, tree);
    });
}

namespace {

// The document as StreamedTreeDocument takes it apart, read by the direct reader; false where
// the text needs nlohmann's parser (which then reads it from the start).
bool readDirectly(std::string_view text, Json& document, bool& treeStreamed,
                  const std::function<void()>& treeStarts,
                  const std::function<void(Json&&)>& element) {
    cxjson::DirectReader reader(text);
    if (!reader.take('{')) {
        return reader.value(document) && reader.atEnd();
    }
    document = Json::object();
    if (!reader.take('}')) {
        std::string key;
        do {
            if (!reader.string(key) || !reader.take(':')) {
                return false;
            }
            if (key != treekeys::kTreeKey) {
                if (!reader.value(document[key])) {
                    return false;
                }
                continue;
            }
            treeStreamed = reader.next('[');
            document.erase(key);
            treeStarts();
            if (!treeStreamed) {
                if (!reader.value(document[key])) {
                    return false;
                }
                continue;
            }
            if (!reader.take('[')) {
                return false;
            }
            if (reader.take(']')) {
                continue;
            }
            do {
                Json one;
                if (!reader.value(one)) {
                    return false;
                }
                element(std::move(one));
            } while (reader.take(','));
            if (!reader.take(']')) {
                return false;
            }
        } while (reader.take(','));
        if (!reader.take('}')) {
            return false;
        }
    }
    return reader.atEnd();
}

}  // namespace

VaultsTree readTreeDocument(std::span<const std::byte> text) {
    NodeMap nodes;
    std::exception_ptr nodeFailure;
    const std::function<void()> treeStarts = [&] {
        nodes.clear();
        nodeFailure = nullptr;
    };
    const std::function<void(Json&&)> element = [&](Json&& element) {
        if (nodeFailure) {
            return;  // the first failing node counts, as when the nodes are read in a row
        }
        try {
            readGuarded("tree", [&] { addNode(nodes, element); });
        } catch (...) {
            nodeFailure = std::current_exception();
        }
    };
    const std::string_view chars(reinterpret_cast<const char*>(text.data()), text.size());
    Json directDocument;
    bool directStreamed = false;
    // Where the direct reader gives up, nlohmann's parser reads the text again from the start:
    // its first calls repeat those the direct reader made on the same text, whose effects on the
    // nodes are kept, and are skipped, so that no node is read (nor its error logged) twice.
    std::size_t directCalls = 0;
    const bool direct = readDirectly(
        chars, directDocument, directStreamed,
        [&] {
            ++directCalls;
            treeStarts();
        },
        [&](Json&& one) {
            ++directCalls;
            element(std::move(one));
        });
    std::optional<StreamedTreeDocument> reader;
    if (!direct) {
        std::size_t repeated = 0;
        reader.emplace(
            [&] {
                if (repeated < directCalls) {
                    ++repeated;
                    return;
                }
                treeStarts();
            },
            [&](Json&& one) {
                if (repeated < directCalls) {
                    ++repeated;
                    return;
                }
                element(std::move(one));
            });
        Json::sax_parse(chars.begin(), chars.end(), &*reader, Json::input_format_t::json, true,
                        false);
    }
    const Json& document = reader ? reader->document() : directDocument;
    VaultsTree tree;
    if (!(reader ? reader->treeStreamed() : directStreamed)) {
        from_json(document, tree);  // raises what a document without a node array does
        return tree;
    }
    // In the order from_json checks: the version, the nodes, then the icons.
    readGuarded("tree", [&] {
        readVersion(document, tree);
        readGuarded("tree", [&] {
            if (nodeFailure) {
                std::rethrow_exception(nodeFailure);
            }
            validate(nodes);
        });
        tree.tree = std::move(nodes);
        readIcons(document, tree);
    });
    return tree;
}

void to_json(nlohmann::json& json, const VaultsTree& tree) {
    auto nodes = serializeNodeTree(tree.tree);
    json = nlohmann::json::object();
    json[std::string(treekeys::kTreeKey)] = std::move(nodes);
    json[std::string(treekeys::kVersionKey)] = tree.version.toString();
    if (tree.icons) {
        to_json(json[std::string(treekeys::kIconsKey)], *tree.icons);
    }
}

namespace {

// Collects the document's text.
struct AppendingSink {
    std::vector<std::byte>& out;
    void operator()(std::string_view text) {
        const auto* data = reinterpret_cast<const std::byte*>(text.data());
        out.insert(out.end(), data, data + text.size());
    }
};

// Only counts it.
struct CountingSink {
    std::size_t size = 0;
    void operator()(std::string_view text) { size += text.size(); }
};

// Fills a span that must take the text exactly.
struct SpanSink {
    std::span<std::byte> out;
    std::size_t written = 0;
    void operator()(std::string_view text) {
        if (text.size() > out.size() - written) {
            throw std::logic_error("The tree document outgrew its measured size");
        }
        std::memcpy(out.data() + written, text.data(), text.size());
        written += text.size();
    }
};

// `checked`: each node is read back and the tree's rules are checked on the read-back map.
template <typename Sink>
void writeDocument(const NodeMap& tree, const std::optional<cxsync::IconsReference>& icons,
                   const cxutil::Version& version, Sink& append, bool checked) {
    const auto appendJson = [&append](const nlohmann::json& value) {
        append(cxjson::toCompactString(value));
    };
    // The keys in ascending order: "icons", "tree", "version".
    append("{");
    if (icons) {
        nlohmann::json element;
        to_json(element, *icons);
        appendJson(std::string(treekeys::kIconsKey));
        append(":");
        appendJson(element);
        append(",");
    }
    appendJson(std::string(treekeys::kTreeKey));
    append(":[");
    bool first = true;
    for (const auto& [path, node] : tree) {
        nlohmann::json element;
        to_json(element, node);
        // Each node reads back as itself under its own key, so the read-back tree is this very
        // map and the tree's rules can be checked on it. At the first node that does not, the
        // whole check runs as to_json runs it, naming every differing entry.
        if (checked) {
            const auto back = readGuarded("tree", [&] {
                cxsync::TreeMetadataNode read;
                from_json(element, read);
                return read;
            });
            if (!(back.path == path) || !(back == node)) {
                serializeNodeTree(tree);
                failMismatch();
            }
        }
        if (!first) {
            append(",");
        }
        first = false;
        appendJson(element);
    }
    if (checked) {
        readGuarded("tree", [&] { validate(tree); });
    }
    append("],");
    appendJson(std::string(treekeys::kVersionKey));
    append(":");
    appendJson(version.toString());
    append("}");
}

}  // namespace

std::vector<std::byte> writeTreeDocument(const NodeMap& tree,
                                         const std::optional<cxsync::IconsReference>& icons,
                                         const cxutil::Version& version) {
    std::vector<std::byte> out;
    // About the text of one file node, so that a large tree's text is not moved while it grows.
    out.reserve((tree.size() + 1) * kNodeTextSize);
    AppendingSink sink{out};
    writeDocument(tree, icons, version, sink, true);
    return out;
}

std::size_t treeDocumentSize(const NodeMap& tree,
                             const std::optional<cxsync::IconsReference>& icons,
                             const cxutil::Version& version) {
    CountingSink sink;
    writeDocument(tree, icons, version, sink, true);
    return sink.size;
}

void writeTreeDocumentInto(const NodeMap& tree, const std::optional<cxsync::IconsReference>& icons,
                           const cxutil::Version& version, std::span<std::byte> out) {
    SpanSink sink{out};
    // Checked when it was measured; the same members give the same text.
    writeDocument(tree, icons, version, sink, false);
    if (sink.written != out.size()) {
        throw std::logic_error("The tree document fell short of its measured size");
    }
}

}  // namespace cxcore::vaults_v2
