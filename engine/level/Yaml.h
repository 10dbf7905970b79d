#pragma once
// The YAML side of the level loader (internal to engine/level): parsed files, and authored
// values as FieldSources over yaml-cpp nodes.
#include "engine/Fields.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <yaml-cpp/yaml.h>

namespace engine::level {

// A parsed file, kept for the whole run: scenes are built from it each time they load.
struct Document {
    std::string name; // as messages show it
    YAML::Node root;
    std::size_t bytes = 0;
};

inline constexpr std::size_t maxFileBytes = 16u << 20;

// Reads and parses a file; a missing, unreadable, oversized or malformed file is an error.
std::shared_ptr<Document> readDocument(const std::filesystem::path& file, const std::string& shownName,
                                       std::vector<ContentError>& errors);
std::shared_ptr<Document> parseDocument(std::string text, const std::string& shownName,
                                        std::vector<ContentError>& errors);

SourceLocation locate(const Document& doc, const YAML::Node& node);
FieldSource::Kind kindOf(const YAML::Node& node);

class YamlSource;

// What references in a value are resolved against: the scene (or template) being read, or the
// level's assets.
class Resolver {
public:
    virtual ~Resolver() = default;
    virtual void object(const YamlSource& at, std::function<void(ObjectId)> assign, FieldErrors& errors) = 0;
    virtual void behaviour(const YamlSource& at, std::string_view className,
                           std::function<bool(const Behaviour&)> isA, std::function<void(BehaviourId)> assign,
                           FieldErrors& errors) = 0;
    virtual std::shared_ptr<const Asset> asset(const YamlSource& at, std::string_view type,
                                               FieldErrors& errors) = 0;
};

class YamlSource final : public FieldSource {
public:
    YamlSource(const Document& doc, YAML::Node node, Resolver& resolver, std::string keyPath = {})
        : m_doc(doc), m_node(std::move(node)), m_resolver(resolver), m_keyPath(std::move(keyPath)) {}

    Kind kind() const override { return kindOf(m_node); }
    std::string scalar() const override { return m_node.IsScalar() ? m_node.Scalar() : std::string(); }
    std::size_t size() const override { return m_node.IsSequence() || m_node.IsMap() ? m_node.size() : 0; }
    std::unique_ptr<FieldSource> item(std::size_t i) const override;
    std::unique_ptr<FieldSource> member(std::string_view key) const override;
    SourceLocation where() const override { return locate(m_doc, m_node); }
    std::string keyPath() const override { return m_keyPath; }
    void object(std::function<void(ObjectId)> assign, FieldErrors& errors) const override {
        m_resolver.object(*this, std::move(assign), errors);
    }
    void behaviour(std::string_view className, std::function<bool(const Behaviour&)> isA,
                   std::function<void(BehaviourId)> assign, FieldErrors& errors) const override {
        m_resolver.behaviour(*this, className, std::move(isA), std::move(assign), errors);
    }
    std::shared_ptr<const Asset> asset(std::string_view type, FieldErrors& errors) const override {
        return m_resolver.asset(*this, type, errors);
    }

    const YAML::Node& node() const { return m_node; }
    // Notes in `keys` every key that member() is asked for (the loader's check for unknown
    // keys of readers that pick their keys themselves).
    void recordMembers(std::vector<std::string>* keys) { m_asked = keys; }

private:
    const Document& m_doc;
    YAML::Node m_node;
    Resolver& m_resolver;
    std::string m_keyPath;
    std::vector<std::string>* m_asked = nullptr;
};

// The keys of a map in file order, each reported once: a repeated key is an error.
// Calls `each(keyText, keyNode, value)`; returns false when `node` is not a map.
bool forEachKey(const Document& doc, const YAML::Node& node, FieldErrors& errors,
                const std::function<void(const std::string&, const YAML::Node&, const YAML::Node&)>& each);

} // namespace engine::level
