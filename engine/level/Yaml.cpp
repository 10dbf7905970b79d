/*
 * Turns the text of a file into a Document and lets field readers walk its nodes as FieldSources.
 * readDocument() loads the bytes and hands them to parseDocument(); both report a failure by
 * adding a ContentError and returning null. From the root, item() and member() step down one level
 * at a time, passing on the document and resolver and extending the key path.
 */
#include "engine/level/Yaml.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_set>

namespace engine::level {

namespace {
SourceLocation at(const std::string& file, const YAML::Mark& mark) {
    if (mark.is_null()) return {file, 0, 0};
    return {file, mark.line + 1, mark.column + 1};
}

// An error of a whole file. Built member by member: GCC 12 at -O3 takes the aggregate temporary's
// string for uninitialised on the exception path (a false maybe-uninitialized).
ContentError fileError(SourceLocation where, std::string message) {
    ContentError error;
    error.at = std::move(where);
    error.message = std::move(message);
    return error;
}
} // namespace

SourceLocation locate(const Document& doc, const YAML::Node& node) {
    if (!node.IsDefined()) return {doc.name, 0, 0};
    return at(doc.name, node.Mark());
}

FieldSource::Kind kindOf(const YAML::Node& node) {
    switch (node.Type()) {
    case YAML::NodeType::Scalar:
        return FieldSource::Kind::Scalar;
    case YAML::NodeType::Sequence:
        return FieldSource::Kind::Sequence;
    case YAML::NodeType::Map:
        return FieldSource::Kind::Map;
    default:
        return FieldSource::Kind::Null;
    }
}

std::unique_ptr<FieldSource> YamlSource::item(std::size_t i) const {
    // An index out of range still gives a source, of kind Null and without a position, whereas
    // member() returns null for an absent key.
    YAML::Node n;
    if (m_node.IsSequence() && i < m_node.size()) n = m_node[i];
    return std::make_unique<YamlSource>(m_doc, n, m_resolver, m_keyPath + "[" + std::to_string(i) + "]");
}

std::unique_ptr<FieldSource> YamlSource::member(std::string_view key) const {
    // Noted before the lookup, so an optional key that is absent still counts as one the reader
    // knows.
    if (m_asked) m_asked->emplace_back(key);
    if (!m_node.IsMap()) return nullptr;
    for (const auto& kv : m_node)
        if (kv.first.IsScalar() && kv.first.Scalar() == key)
            return std::make_unique<YamlSource>(m_doc, kv.second, m_resolver,
                                                m_keyPath.empty() ? std::string(key)
                                                                  : m_keyPath + "." + std::string(key));
    return nullptr;
}

std::shared_ptr<Document> parseDocument(std::string text, const std::string& shownName,
                                        std::vector<ContentError>& errors) {
    auto doc = std::make_shared<Document>();
    doc->name = shownName;
    doc->bytes = text.size();
    try {
        doc->root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        SourceLocation where = at(shownName, e.mark);
        if (where.line == 0) where = {shownName, 1, 1};
        errors.push_back(fileError(where, "not valid YAML: " + e.msg));
        return nullptr;
    } catch (const std::exception& e) {
        errors.push_back(fileError({shownName, 1, 1}, std::string("cannot read file: ") + e.what()));
        return nullptr;
    }
    return doc;
}

std::shared_ptr<Document> readDocument(const std::filesystem::path& file, const std::string& shownName,
                                       std::vector<ContentError>& errors) {
    auto fail = [&](std::string why) {
        errors.push_back(fileError({shownName, 0, 0}, "cannot read file: " + why));
        return nullptr;
    };
    std::error_code ec;
    // Some platforms open a folder as a stream and fail only on the read, so it is ruled out
    // first. A missing path is no folder and is left for the open to report.
    if (std::filesystem::is_directory(file, ec)) return fail("it is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    std::string text;
    char buffer[64 * 1024];
    // The last block is usually short: read() then fails, but gcount() is above 0 and its bytes
    // still count. A file of 100 KiB comes in as 64 and 36. Testing the size per block stops an
    // oversized file early.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > maxFileBytes) return fail("larger than 16 MiB");
    }
    if (in.bad()) return fail(std::strerror(errno));
    return parseDocument(std::move(text), shownName, errors);
}

bool forEachKey(const Document& doc, const YAML::Node& node, FieldErrors& errors,
                const std::function<void(const std::string&, const YAML::Node&, const YAML::Node&)>& each) {
    if (!node.IsMap()) return false;
    // Errors of the map itself carry the context the caller had, not that of the last key.
    const std::string base = errors.field;
    std::unordered_set<std::string> seen;
    for (const auto& kv : node) {
        const YAML::Node& key = kv.first;
        errors.field = base;
        if (!key.IsScalar()) {
            errors.add(locate(doc, key), "a key must be a plain name");
            continue;
        }
        const std::string& text = key.Scalar();
        // The first value stands: {a: 1, b: 2, a: 3} calls each for a = 1 and b = 2, and reports
        // the second a.
        if (!seen.insert(text).second) {
            errors.add(locate(doc, key), "\"" + text + "\" is set twice");
            continue;
        }
        each(text, key, kv.second);
    }
    errors.field = base;
    return true;
}

} // namespace engine::level
