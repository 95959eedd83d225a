/*
 * Holds the two readers and the two writers of the tree document to the same behaviour. One pair
 * goes through a parsed JSON value (from_json, to_json), the other works on the text node by node
 * (readTreeDocument, writeTreeDocument). Small builders make a valid document, a test spoils one
 * part of it, and both paths must then give equal trees, equal text or the same error. The writers
 * are also given trees spoiled in memory, which they must refuse.
 */
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <typeinfo>

#include "cxcrypto/CryptoException.h"
#include "cxexception/CxCoreException.h"
#include "cxexception/CxException.h"
#include "cxjson/CxJsonException.h"
#include "cxjson/Writer.h"
#include "support/ExpectThrow.h"
#include "support/ItemDocuments.h"
#include "support/LogCapture.h"
#include "vaults/VaultsTree.h"

namespace {

using cxcore::CxCoreException;
using cxcore::vaults_v2::VaultsTree;
using nlohmann::json;

// The ids differ because a tree with a repeated node id is refused. kCloudId is no node id: it
// serves as the url of files and icons.
constexpr const char* kRootId = "11111111-1111-4111-8111-111111111111";
constexpr const char* kDirId = "22222222-2222-4222-8222-222222222222";
constexpr const char* kFileId = "33333333-3333-4333-8333-333333333333";
constexpr const char* kCloudId = "44444444-4444-4444-8444-444444444444";
// The prefix and lower-case digits are the form the writer produces, so documents built with this
// value can be compared with written ones unchanged.
const std::string kChecksum = "SHA1:" + std::string(40, 'a');

// A directory carries the file members too, with zero or empty values, because the writer puts
// them out that way and the round-trip tests compare whole documents.
json directory(const std::string& path, const char* id) {
    return {{"type", "directory"}, {"id", id},  {"path", path},   {"modtime", 1700000000},
            {"isDeleted", false},  {"size", 0}, {"checksum", ""}, {"url", ""},
            {"key", ""},           {"iv", ""},  {"tag", ""}};
}

// The sizes matter: a key of 16 bytes or an iv of 32 is refused, as the BadNodeMember cases show.
json file(const std::string& path, const char* id) {
    return {{"type", "file"},
            {"id", id},
            {"path", path},
            {"modtime", 1700000001},
            {"isDeleted", false},
            {"size", 1234},
            {"checksum", kChecksum},
            {"url", kCloudId},
            {"key", vaultstest::b64OfSize(32)},
            {"iv", vaultstest::b64OfSize(16)},
            {"tag", vaultstest::b64OfSize(16)}};
}

json document(json nodes) {
    return {{"version", "2.0.0"}, {"tree", std::move(nodes)}};
}

// Tests address these nodes by index, 1 for docs and 2 for docs/a.txt, so a new node belongs at
// the end. The nodes are also in path order, which lets a written document equal this one without
// sorting.
json sample() {
    return document(
        {directory("", kRootId), directory("docs", kDirId), file("docs/a.txt", kFileId)});
}

VaultsTree readTree(const json& doc) {
    VaultsTree tree;
    from_json(doc, tree);
    return tree;
}

// The same document readTree node by node from its text.
VaultsTree readText(const std::string& text) {
    // The span only views the characters of text, so no copy is made for the reader.
    return cxcore::vaults_v2::readTreeDocument(std::as_bytes(std::span(text)));
}

VaultsTree readText(const json& doc) {
    // dump writes object keys in sorted order, so "tree" comes before "version" and the text
    // reader meets the nodes before it knows the version.
    return readText(doc.dump());
}

struct InvalidCase {
    std::string name;
    // Called once for each reader, so it has to build an equal document every time.
    std::function<json()> make;
    std::uint32_t type;
    std::string message;
    // Selects the expected class: CxJsonException when true, CxCoreException when false.
    bool jsonError = false;
};

class InvalidTree : public testing::TestWithParam<InvalidCase> {};

// Both readers must report the same number and text, so a change to the order of checks in one of
// them fails here even if the document is still refused.
TEST_P(InvalidTree, FailsWithTheRuleThatBreaksFirst) {
    const auto& c = GetParam();
    if (c.jsonError) {
        EXPECT_CX_THROW(readTree(c.make()), cxjson::CxJsonException, c.type, c.message);
        EXPECT_CX_THROW(readText(c.make()), cxjson::CxJsonException, c.type, c.message);
    } else {
        EXPECT_CX_THROW(readTree(c.make()), CxCoreException, c.type, c.message);
        EXPECT_CX_THROW(readText(c.make()), CxCoreException, c.type, c.message);
    }
}

const std::string kVersionText = "Invalid tree metadata version. decoded: ";

// Where a document breaks several rules, the expected error fixes which check comes first. A lone
// docs node without a root fails for its missing parent, and the missing root is reported only for
// an empty list. A file at the root path is reported as having children, with both names blank in
// the message.
INSTANTIATE_TEST_SUITE_P(
    Rules, InvalidTree,
    testing::Values(
        InvalidCase{"version_two_numbers",
                    [] {
                        auto d = sample();
                        d["version"] = "2.0";
                        return d;
                    },
                    2038, kVersionText + "2.0, expected: 2.0.0 or 3.0.0"},
        InvalidCase{"version_minor",
                    [] {
                        // A known major number is not enough: 2.1.0 is refused although 2.0.0 is
                        // accepted.
                        auto d = sample();
                        d["version"] = "2.1.0";
                        return d;
                    },
                    2038, kVersionText + "2.1.0, expected: 2.0.0 or 3.0.0"},
        InvalidCase{"version_four",
                    [] {
                        auto d = sample();
                        d["version"] = "4.0.0";
                        return d;
                    },
                    2038, kVersionText + "4.0.0, expected: 2.0.0 or 3.0.0"},
        InvalidCase{"version_letter",
                    [] {
                        auto d = sample();
                        d["version"] = "v2.0.0";
                        return d;
                    },
                    2038, kVersionText + "v2.0.0, expected: 2.0.0 or 3.0.0"},
        InvalidCase{"version_before_nodes",
                    [] {
                        // Two faults at once: the version and a node that is a bare number. The
                        // version error must win, even from the text, where the nodes come first.
                        auto d = sample();
                        d["version"] = "2.1.0";
                        d["tree"][1] = 5;
                        return d;
                    },
                    2038, kVersionText + "2.1.0, expected: 2.0.0 or 3.0.0"},
        InvalidCase{"document_not_object", [] { return json::array({sample()}); }, 1086,
                    "version field is missing", true},
        InvalidCase{"tree_missing",
                    [] {
                        return json{{"version", "2.0.0"}};
                    },
                    1072, "tree field is missing", true},
        InvalidCase{"tree_object", [] { return document(json::object()); }, 1000,
                    "Invalid datatype for key tree. Expected datatype array", true},
        InvalidCase{"node_not_object",
                    [] {
                        return document({directory("", kRootId), 5});
                    },
                    2010, "Invalid tree node object"},
        InvalidCase{"node_type",
                    [] {
                        auto root = directory("", kRootId);
                        root["type"] = "link";
                        return document({root});
                    },
                    2011, "Invalid type: link. Available types: file, directory"},
        InvalidCase{"duplicate_path_before_parent_check",
                    [] {
                        // Both nodes also lack their parent x, yet the repeated path is what gets
                        // reported. The ids differ, so the duplicate id rule plays no part.
                        return document({directory("x/y", kDirId), directory("x/y", kFileId)});
                    },
                    2013, "Duplicate node found: x/y"},
        InvalidCase{"no_parent",
                    [] {
                        // The direct parent has to be present: the root does not stand in for the
                        // absent directory a.
                        return document({directory("", kRootId), file("a/b", kFileId)});
                    },
                    2015, "Directory tree is not valid, there is a node a/b without parent"},
        InvalidCase{"no_root_fails_on_first_node",
                    [] { return document({directory("docs", kDirId)}); }, 2015,
                    "Directory tree is not valid, there is a node docs without parent"},
        InvalidCase{"file_with_child",
                    [] {
                        // The parent a exists but is a file, which gives an error of its own
                        // instead of the one for a missing parent.
                        return document(
                            {directory("", kRootId), file("a", kFileId), directory("a/b", kDirId)});
                    },
                    2017, "File node a has children a/b"},
        InvalidCase{"root_file", [] { return document({file("", kRootId)}); }, 2017,
                    "File node  has children "},
        InvalidCase{"duplicate_id",
                    [] {
                        // The paths differ and both parents exist, so only the shared id is wrong.
                        return document({directory("", kRootId), directory("a", kDirId),
                                         directory("b", kDirId)});
                    },
                    2019, std::string("Detected duplicate node id ") + kDirId},
        InvalidCase{"empty_tree", [] { return document(json::array()); }, 2018,
                    "Tree root node doesn't exist"},
        InvalidCase{"file_without_path",
                    [] {
                        // A file must have a path. A directory without one is accepted and read as
                        // the root, as RootOnlyTreeReadsAndWritesBackUnchanged shows.
                        auto f = file("a", kFileId);
                        f.erase("path");
                        return document({directory("", kRootId), f});
                    },
                    1053, "path field is missing", true},
        InvalidCase{"path_number",
                    [] {
                        // The JSON library's type error 302 does not escape as it is: it is turned
                        // into a core error that keeps only the number.
                        auto d = sample();
                        d["tree"][1]["path"] = 7;
                        return d;
                    },
                    2008, "Invalid tree node in the response (JSON error 302)"},
        InvalidCase{"path_null_in_file",
                    [] {
                        // A null path counts as a value of the wrong type, not as a missing one,
                        // so it gives 2008 where an erased path gives 1053.
                        auto d = sample();
                        d["tree"][2]["path"] = nullptr;
                        return d;
                    },
                    2008, "Invalid tree node in the response (JSON error 302)"}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

bool sameTree(const VaultsTree& a, const VaultsTree& b) {
    // Covers nodes, icons and version, so two trees that differ only in their icons are not the
    // same.
    return a.tree == b.tree && a.icons == b.icons && a.version == b.version;
}

// What a readTree raised: the core's category, type and text, or the library error's kind.
std::string failureOf(const std::function<void()>& readTree) {
    try {
        readTree();
    } catch (const cxexception::CxException& e) {
        return std::to_string(e.errorCategory()) + "/" + std::to_string(e.errorType()) + ": " +
               e.what();
    } catch (const std::exception& e) {
        // The type name differs between compilers, so callers compare it with another result or
        // look only at the "other: " prefix.
        return std::string("other: ") + typeid(e).name();
    }
    // Marks a call that raised nothing. It can't be mistaken for a failure, whose text starts with
    // a category number or "other: ".
    return "readTree";
}

struct BadMember {
    std::string name;
    std::string key;
    json value;
    std::string expected;  // a part of the error's text
};

class BadNodeMember : public testing::TestWithParam<BadMember> {};

// A file node's member that cannot be decoded fails the readTree clearly, and the text readTree
// node by node fails exactly as the parsed document does.
TEST_P(BadNodeMember, FailsAsTheParsedDocumentDoes) {
    const auto& c = GetParam();
    auto bad = file("docs/a.txt", kFileId);
    // Only this member is replaced and the rest of the node stays valid, so the error must come
    // from it.
    bad[c.key] = c.value;
    const auto doc = document({directory("", kRootId), directory("docs", kDirId), bad});
    const auto parsed = failureOf([&] { readTree(doc); });
    EXPECT_NE(parsed, "readTree");
    // An empty expected text is found in any string, so those cases only require that reading
    // fails and that both readers fail alike.
    EXPECT_NE(parsed.find(c.expected), std::string::npos) << parsed;
    EXPECT_EQ(failureOf([&] { readText(doc); }), parsed);
    // The same with a member the direct reader leaves to nlohmann's parser (a fraction).
    auto slow = doc;
    slow["extra"] = 1.5;
    EXPECT_EQ(failureOf([&] { readText(slow); }), parsed);
}

// A size of -1 is refused with the same datatype text as a size given as a string, so the reader
// takes only non-negative numbers. The key of 16 bytes and the iv of 32 are well-formed base64 of
// the wrong length.
INSTANTIATE_TEST_SUITE_P(
    Members, BadNodeMember,
    testing::Values(BadMember{"KeyNotBase64", "key", "not base64!", "Decode from base64 failed"},
                    BadMember{"KeyTooShort", "key", vaultstest::b64OfSize(16), "base64"},
                    BadMember{"IvTooLong", "iv", vaultstest::b64OfSize(32), "base64"},
                    BadMember{"TagBadPadding", "tag", "AAAAAAAAAAAAAAAAAAAAA===", "base64"},
                    BadMember{"ChecksumNotHex", "checksum", "SHA1:" + std::string(40, 'g'), ""},
                    BadMember{"ChecksumShort", "checksum", "SHA1:abcd", ""},
                    BadMember{"IdNotUuid", "id", "3333-not-a-uuid", ""},
                    BadMember{"IdBadHex", "id", "3333333z-3333-4333-8333-333333333333", ""},
                    BadMember{"SizeText", "size", "1234", "Expected datatype number"},
                    BadMember{"SizeNegative", "size", -1, "Expected datatype number"},
                    BadMember{"KeyNumber", "key", 5, "Expected datatype string"}),
    [](const testing::TestParamInfo<BadMember>& info) { return info.param.name; });

// Where nlohmann's parser reads the text again after the direct reader gave up (a fraction, a
// cut-off text), a node the direct reader already readTree is not readTree again: its error is
// logged once, as when the text is readTree by either alone.
TEST(VaultsTree, ANodeIsReadAndItsErrorLoggedOnceWhereTheTextIsReadAgain) {
    auto bad = file("docs/a.txt", kFileId);
    bad["key"] = "not base64!";
    auto doc = document({directory("", kRootId), directory("docs", kDirId), bad});
    const auto text = doc.dump();
    doc["zz"] = 1.5;  // after the nodes, in the text's key order
    const auto fractionAfterNodes = doc.dump();
    // Dropping two characters removes the closing quote of the version and the final brace. The
    // nodes stay whole, so the bad key is met before the text turns out to be cut off.
    const auto cutOff = text.substr(0, text.size() - 2);
    const auto logged = [](const std::string& text) {
        // A new capture for each call keeps the lines of one reading out of the next one's count.
        cxtest::LogCapture log;
        const auto failure = failureOf([&] { readText(text); });
        const auto lines = log.text();
        std::size_t count = 0;
        for (auto at = lines.find("Decode from base64 failed"); at != std::string::npos;
             at = lines.find("Decode from base64 failed", at + 1)) {
            // Counts occurrences of the message, moving the search on by one character after each
            // hit.
            ++count;
        }
        return std::make_pair(failure, count);
    };
    const auto [failure, once] = logged(text);
    EXPECT_NE(failure.find("Decode from base64 failed"), std::string::npos) << failure;
    // The number found for the plain text is the baseline for the other two. It must be at least
    // one, or the comparisons below would hold with nothing logged at all.
    EXPECT_GE(once, 1u);
    EXPECT_EQ(logged(fractionAfterNodes), std::make_pair(failure, once));
    const auto [cutFailure, cutCount] = logged(cutOff);
    // For the cut-off text the syntax error is raised instead of the node's error, although the
    // node's error has been logged. rfind with position 0 tests for a prefix.
    EXPECT_EQ(cutFailure.rfind("other: ", 0), 0u) << cutFailure;  // the JSON library's error
    EXPECT_EQ(cutCount, once);
}

// Names beyond ASCII, escaped or not, readTree the same from the text as from the parsed document.
TEST(VaultsTree, TextWithEscapesAndUtf8NamesIsTheParsedDocument) {
    // The file name also holds quotation marks, which have to be escaped in both texts.
    const auto doc = document({directory("", kRootId), directory("caf\u00e9", kDirId),
                               file("caf\u00e9/r\u00e9sum\u00e9 \"1\".txt", kFileId)});
    const std::string escaped = doc.dump(-1, ' ', true);  // \u escapes: nlohmann's parser reads it
    const std::string plain = doc.dump();                 // UTF-8 and \" escapes: readTree directly
    // Without a difference between the two texts, the checks below would exercise the same input
    // twice.
    ASSERT_NE(escaped, plain);
    EXPECT_TRUE(sameTree(readText(escaped), readTree(doc)));
    EXPECT_TRUE(sameTree(readText(plain), readTree(doc)));
    EXPECT_EQ(readText(plain).tree.size(), 3u);
}

// Read from the text node by node, a document gives what its parsed form gives, whatever its
// members' order, and the last of repeated members counts as when it is parsed whole.
TEST(VaultsTree, TextReadNodeByNodeIsTheParsedDocument) {
    auto withIcons = sample();
    withIcons["icons"] = {{"url", kCloudId},
                          {"key", vaultstest::b64OfSize(32)},
                          {"iv", vaultstest::b64OfSize(16)},
                          {"tag", vaultstest::b64OfSize(16)}};
    // The inner "tree" is a decoy: only the member at the top level counts, and taking this one
    // would fail on the node 5. The list holds a fraction, a null and a bool, which must be passed
    // over without effect.
    withIcons["extra"] = {{"tree", json::array({5})}, {"list", {1, 2.5, nullptr, true}}};
    for (const auto& doc : {document({directory("", kRootId)}), sample(), withIcons}) {
        EXPECT_TRUE(sameTree(readText(doc), readTree(doc))) << doc.dump();
    }
    // The first tree holds an invalid node, but the later one replaces it, so its error must not
    // surface. The result has the three nodes of the sample.
    const std::string repeated =
        R"({"tree":[5],"version":"2.0.0","tree":)" + sample()["tree"].dump() + "}";
    const auto fromRepeated = readText(repeated);
    EXPECT_TRUE(sameTree(fromRepeated, readTree(json::parse(repeated))));
    EXPECT_EQ(fromRepeated.tree.size(), 3u);
    // The reverse case: a valid tree is replaced by an object, so the nodes already read must not
    // count and the datatype error is due.
    const std::string replaced =
        R"({"tree":)" + sample()["tree"].dump() + R"(,"version":"2.0.0","tree":{}})";
    EXPECT_CX_THROW(readText(replaced), cxjson::CxJsonException, 1000,
                    "Invalid datatype for key tree. Expected datatype array");
    // One extra character after the closing brace makes the whole text invalid, even though the
    // document before it is complete.
    EXPECT_THROW(readText(sample().dump() + "x"), nlohmann::json::parse_error);
    // The explicit std::string is needed because a bare literal converts equally well to
    // std::string and to json, which makes the call to readText ambiguous.
    EXPECT_THROW(readText(std::string(R"({"version":"2.0.0","tree":[)")),
                 nlohmann::json::exception);
}

TEST(VaultsTree, RootOnlyTreeReadsAndWritesBackUnchanged) {
    auto root = directory("", kRootId);
    const auto doc = document({root});
    json written;
    to_json(written, readTree(doc));
    EXPECT_EQ(written, doc);

    // A directory without a path is taken as the root and stored under the empty path.
    root.erase("path");
    const auto tree = readTree(document({root}));
    ASSERT_EQ(tree.tree.size(), 1u);
    EXPECT_TRUE(tree.tree.begin()->first.empty());
}

TEST(VaultsTree, RoundTripKeepsFilesUrlsAndIcons) {
    auto doc = sample();
    auto legacy = file("docs/old.bin", "55555555-5555-4555-8555-555555555555");
    // This url is not a UUID, so it is kept as plain text, while the UUID of docs/a.txt is held as
    // a CloudFileID. Both forms must be written back as they were.
    legacy["url"] = "lockers/abc/objects/old.bin";
    doc["tree"].push_back(legacy);
    doc["version"] = "3.0.0";
    doc["icons"] = {{"url", kCloudId},
                    {"key", vaultstest::b64OfSize(32)},
                    {"iv", vaultstest::b64OfSize(16)},
                    {"tag", vaultstest::b64OfSize(16)}};
    const auto tree = readTree(doc);
    EXPECT_EQ(tree.version, (cxutil::Version{3, 0, 0}));
    const auto& node = tree.tree.at(cxfs::RelativePath("docs/old.bin"));
    EXPECT_EQ(std::get<std::string>(*node.url), "lockers/abc/objects/old.bin");
    EXPECT_TRUE(std::holds_alternative<cxuuid::CloudFileID>(
        *tree.tree.at(cxfs::RelativePath("docs/a.txt")).url));
    json written;
    to_json(written, tree);
    // The tree array is written in path order, which is the order the sample lists it in.
    auto expected = doc;
    std::sort(expected["tree"].begin(), expected["tree"].end(),
              [](const json& a, const json& b) { return a["path"] < b["path"]; });
    EXPECT_EQ(written, expected);
}

TEST(VaultsTree, NullOrMissingIconsMeanNoneAndAreLeftOut) {
    auto doc = sample();
    // Null is read like an absent member, and the writer then leaves the member out instead of
    // putting null back.
    doc["icons"] = nullptr;
    const auto tree = readTree(doc);
    EXPECT_FALSE(tree.icons);
    json written;
    to_json(written, tree);
    EXPECT_FALSE(written.contains("icons"));
}

TEST(VaultsTree, ChecksumIsWrittenBackInCanonicalForm) {
    auto doc = sample();
    // Read without the prefix and in upper case, forty times "A" is written back as "SHA1:" and
    // forty times "a".
    doc["tree"][2]["checksum"] = std::string(40, 'A');
    json written;
    to_json(written, readTree(doc));
    EXPECT_EQ(written["tree"][2]["checksum"], kChecksum);
}

TEST(VaultsTree, DirectoryIgnoresFileMembers) {
    auto doc = sample();
    doc["tree"][1]["size"] = 99;
    doc["tree"][1]["checksum"] = "junk";
    // In a file node a number here would fail the reading. In a directory it is ignored, and the
    // written node shows the empty default values again.
    doc["tree"][1]["key"] = 12;
    json written;
    to_json(written, readTree(doc));
    EXPECT_EQ(written["tree"][1], directory("docs", kDirId));
}

// The two writers of the document: the JSON tree, and its text written node by node.
std::string jsonTreeText(const VaultsTree& tree) {
    json written;
    to_json(written, tree);
    // toCompactString supplies the reference text that the node-by-node writer has to match byte
    // for byte.
    return cxjson::toCompactString(written);
}

std::string nodeByNodeText(const VaultsTree& tree) {
    const auto bytes = cxcore::vaults_v2::writeTreeDocument(tree.tree, tree.icons, tree.version);
    // The length is passed along because the bytes do not end in a null character.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(VaultsTree, NodeByNodeTextIsTheJsonTreesCompactText) {
    auto rich = sample();
    auto legacy = file("docs/old.bin", "55555555-5555-4555-8555-555555555555");
    legacy["url"] = "lockers/abc/objects/old.bin";
    legacy["isDeleted"] = true;
    rich["tree"].push_back(legacy);
    rich["version"] = "3.0.0";
    rich["icons"] = {{"url", kCloudId},
                     {"key", vaultstest::b64OfSize(32)},
                     {"iv", vaultstest::b64OfSize(16)},
                     {"tag", vaultstest::b64OfSize(16)}};
    for (const auto& doc : {document({directory("", kRootId)}), sample(), rich}) {
        const auto tree = readTree(doc);
        const auto text = nodeByNodeText(tree);
        EXPECT_EQ(text, jsonTreeText(tree));
        // Parsing the text must also give the input back, so the two writers can't pass by
        // agreeing on the same mistake. This relies on the nodes of the inputs being in path
        // order.
        EXPECT_EQ(json::parse(text), doc);
        // Measured, then written into a place of its own.
        const auto size = cxcore::vaults_v2::treeDocumentSize(tree.tree, tree.icons, tree.version);
        // Stops the test on a mismatch, because the buffer and the spans below are sized from this
        // number.
        ASSERT_EQ(size, text.size());
        // One byte more than needed, so that the span of size + 1 below still lies inside the
        // buffer.
        std::vector<std::byte> place(size + 1);
        cxcore::vaults_v2::writeTreeDocumentInto(tree.tree, tree.icons, tree.version,
                                                 std::span(place).first(size));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(place.data()), size), text);
        // The span must fit exactly: one byte too many is refused just as one too few. These calls
        // come after the text has been compared because they are handed the same buffer.
        for (const auto wrong : {size - 1, size + 1}) {
            EXPECT_THROW(cxcore::vaults_v2::writeTreeDocumentInto(
                             tree.tree, tree.icons, tree.version, std::span(place).first(wrong)),
                         std::logic_error);
        }
    }
}

struct RefusedWrite {
    std::string name;
    // Changes a tree that was read without error, so the fault exists only in memory and it is up
    // to the writer to find it.
    std::function<void(VaultsTree&)> spoil;
    std::uint32_t type;
    std::string message;
    std::string logged;  // a differing entry the refusal names in the log
};

// The second parameter is the writer itself. Both writers share one signature, so the four spoiled
// trees run through each of them, giving eight tests.
class RefusedTreeWrite
    : public testing::TestWithParam<std::tuple<RefusedWrite, std::string (*)(const VaultsTree&)>> {
};

// Returns an altered copy and leaves the tree as it is; the caller decides under which key to
// insert it. The path must exist, since at throws otherwise.
cxsync::TreeMetadataNode copyOf(const VaultsTree& tree, const char* path, const char* newPath,
                                const char* newId) {
    auto node = tree.tree.at(cxfs::RelativePath(path));
    node.path = cxfs::RelativePath(newPath);
    node.id = cxuuid::NodeID::fromString(newId);
    return node;
}

const std::string kMismatch =
    "Serialized tree hasn't passed validity checks: mismatch has been detected between "
    "serialized and deserialized tree";

TEST_P(RefusedTreeWrite, NothingIsWritten) {
    const auto& [refused, write] = GetParam();
    // Set up before the write, so that the entry named by the refusal is captured.
    cxtest::LogCapture log({"treemetadata"});
    auto tree = readTree(sample());
    refused.spoil(tree);
    EXPECT_CX_THROW(write(tree), CxCoreException, refused.type, refused.message);
    // An empty text means that the case makes no demand on the log.
    if (!refused.logged.empty()) {
        EXPECT_NE(log.text().find("Deserialized tree differs from input tree at '" +
                                  refused.logged + "'"),
                  std::string::npos);
    }
}

// Two kinds of refusal appear. Some trees break a rule of their own, such as a file with a child,
// and get that rule's error. The others can be written but come back different, and get the
// mismatch error.
INSTANTIATE_TEST_SUITE_P(
    VaultsTree, RefusedTreeWrite,
    testing::Combine(
        testing::Values(
            RefusedWrite{"DotPath",
                         [](VaultsTree& tree) {
                             // The log names this entry with the character U+2024 where the
                             // leading dot of .hidden stood, so the path does not come back as it
                             // was put in.
                             auto node = copyOf(tree, "docs/a.txt", "docs/.hidden",
                                                "66666666-6666-4666-8666-666666666666");
                             tree.tree.emplace(node.path, node);
                         },
                         2022, kMismatch, "docs/\u2024hidden"},
            RefusedWrite{"KeyOtherThanNodePath",
                         [](VaultsTree& tree) {
                             // The node is copied before the erase, which would leave a reference
                             // dangling. It goes back in under docs/b.txt while its own path still
                             // says docs/a.txt, and a written node holds only its own path.
                             auto node = tree.tree.at(cxfs::RelativePath("docs/a.txt"));
                             tree.tree.erase(cxfs::RelativePath("docs/a.txt"));
                             tree.tree.emplace(cxfs::RelativePath("docs/b.txt"), node);
                         },
                         2022, kMismatch, ""},
            RefusedWrite{"FileWithChild",
                         [](VaultsTree& tree) {
                             // The id is new, so the only fault is a node placed below the file
                             // docs/a.txt.
                             auto node = copyOf(tree, "docs/a.txt", "docs/a.txt/inner",
                                                "66666666-6666-4666-8666-666666666666");
                             tree.tree.emplace(node.path, node);
                         },
                         2017, "File node docs/a.txt has children docs/a.txt/inner", ""},
            RefusedWrite{"DuplicateId",
                         [](VaultsTree& tree) {
                             // The path is new but the id is the one docs/a.txt already has.
                             auto node = copyOf(tree, "docs/a.txt", "docs/b.txt", kFileId);
                             tree.tree.emplace(node.path, node);
                         },
                         2019, std::string("Detected duplicate node id ") + kFileId, ""}),
        testing::Values(&jsonTreeText, &nodeByNodeText)),
    [](const auto& info) {
        // Test names must be unique within the suite, so the writer is added to the case name, as
        // in DotPathJsonTree and DotPathNodeByNode.
        return std::get<0>(info.param).name +
               (std::get<1>(info.param) == &jsonTreeText ? "JsonTree" : "NodeByNode");
    });

}  // namespace
