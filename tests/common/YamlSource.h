/*
 * Each object wraps one YAML node and makes sources for its children on demand, so a reader asks
 * kind() first and then goes on with scalar(), item() or member(). Children share the parent's
 * asset table through a shared_ptr and may outlive the source they came from. Asking for text, a
 * size or a member of the wrong kind of node gives an empty value, not an exception.
 */
#pragma once
// A FieldSource over a yaml-cpp node, for tests of authored-content readers. Asset references
// are ids looked up in a table the test provides; object and behaviour references are not
// supported (they report an error).
#include "engine/Fields.h"

#include <map>
#include <memory>
#include <string>
#include <yaml-cpp/yaml.h>

namespace testing_support {

class YamlSource : public engine::FieldSource {
public:
    using Assets = std::map<std::string, std::shared_ptr<const engine::Asset>>;

    YamlSource(YAML::Node node, std::shared_ptr<const Assets> assets = std::make_shared<Assets>())
        : m_node(std::move(node)), m_assets(std::move(assets)) {}
    static YamlSource parse(const std::string& text, Assets assets = {}) {
        return YamlSource(YAML::Load(text), std::make_shared<const Assets>(std::move(assets)));
    }

    Kind kind() const override {
        // A missing node tests false and an explicit null is IsNull(); both read as Null, so Map
        // is what remains at the end.
        if (!m_node || m_node.IsNull()) return Kind::Null;
        if (m_node.IsScalar()) return Kind::Scalar;
        if (m_node.IsSequence()) return Kind::Sequence;
        return Kind::Map;
    }
    std::string scalar() const override { return m_node.IsScalar() ? m_node.Scalar() : std::string(); }
    std::size_t size() const override { return m_node.IsSequence() ? m_node.size() : 0; }
    std::unique_ptr<FieldSource> item(std::size_t i) const override {
        return std::make_unique<YamlSource>(m_node[i], m_assets);
    }
    std::unique_ptr<FieldSource> member(std::string_view key) const override {
        if (!m_node.IsMap()) return nullptr;
        // m_node is const here, so the lookup does not add the key; an absent key gives an
        // undefined node, returned as nullptr.
        YAML::Node m = m_node[std::string(key)];
        if (!m) return nullptr;
        return std::make_unique<YamlSource>(m, m_assets);
    }
    engine::SourceLocation where() const override {
        // yaml-cpp counts lines and columns from 0, so the first character of the text is reported
        // as 1:1.
        auto mark = m_node.Mark();
        return {"test.yaml", mark.line + 1, mark.column + 1};
    }
    void object(std::function<void(engine::ObjectId)>, engine::FieldErrors&) const override {}
    void behaviour(std::string_view, std::function<bool(const engine::Behaviour&)>,
                   std::function<void(engine::BehaviourId)>, engine::FieldErrors&) const override {}
    std::shared_ptr<const engine::Asset> asset(std::string_view, engine::FieldErrors& errors) const override {
        auto it = m_assets->find(scalar());
        if (it != m_assets->end()) return it->second;
        errors.add(*this, "dangling reference: no asset \"" + scalar() + "\"");
        return nullptr;
    }

private:
    YAML::Node m_node;
    std::shared_ptr<const Assets> m_assets;
};

} // namespace testing_support
