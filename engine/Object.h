#pragma once
// An object of the world: name, tag, its own active flag, a place in the hierarchy, a
// transform and behaviours. The world owns every object; code holds `Object*` only within a
// frame and `ObjectRef` across frames.
//
// An object is active in the hierarchy when it and all its ancestors are active (and it is
// not part of a copy or scene still being built). Renaming and re-tagging keep the world's
// lookup indices up to date, so always go through setName / setTag.
#include "engine/Handle.h"
#include "engine/Refs.h"
#include "engine/Transform.h"
#include "engine/Value.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Behaviour;
class World;

enum class Inactive { Skip, Include };
enum class WorldPosition { Keep, Reset };

class Object {
public:
    Object(World& world, ObjectId id, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return m_id; }
    World& world() const { return m_world; }

    const std::string& name() const { return m_name; }
    void setName(std::string name);
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return m_tag == tag; }
    int layer = 0;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);
    // Destruction takes effect at the end of the frame; until then the object is still there.
    void destroy();
    bool isDestroying() const { return m_destroying; }

    Object* parent() const { return m_parent; }
    const std::vector<Object*>& children() const { return m_children; }
    std::size_t childCount() const { return m_children.size(); }
    Object* child(std::size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    // nullptr makes it a root. Keep preserves the world pose, Reset keeps the local values.
    void setParent(Object* parent, WorldPosition mode = WorldPosition::Keep);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isDescendantOf(const Object& ancestor) const;
    Object* findChild(std::string_view name) const; // direct child, active or not
    std::string path() const;                       // "root/child/grandchild"

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    // Adds a behaviour. If the object is already active in the hierarchy, the behaviour's
    // awake and onEnable run before this returns.
    template <class T, class... A> T& addComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    Behaviour& attach(std::unique_ptr<Behaviour> behaviour);

    template <class T> T* getComponent() const {
        for (auto& c : m_components)
            if (auto p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    // Depth first, this object first; inactive objects only with Inactive::Include.
    template <class T> T* getComponentInChildren(Inactive inactive = Inactive::Skip) const {
        if (!m_activeInHierarchy && inactive == Inactive::Skip) return nullptr;
        if (auto p = getComponent<T>()) return p;
        for (auto* c : m_children)
            if (auto p = c->getComponentInChildren<T>(inactive)) return p;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponentsInChildren(Inactive inactive = Inactive::Skip) const {
        std::vector<T*> out;
        collect<T>(out, inactive);
        return out;
    }
    template <class T> T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->m_parent)
            if (auto p = o->getComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return m_components; }
    Behaviour* componentByUid(std::uint64_t uid) const;

    // Delivers a named message to every behaviour on this object that handles it, in order.
    // Nothing happens when the object is inactive or no behaviour handles the name; a handler
    // whose argument type does not match is skipped with a log line.
    void sendMessage(std::string_view message, const Value& argument = {});

    int sceneId() const { return m_scene; }
    // Grows with every object the world creates; orders the lookup indices.
    std::uint64_t creationSerial() const { return m_creationSerial; }

private:
    friend class World;
    template <class T> void collect(std::vector<T*>& out, Inactive inactive) const {
        if (!m_activeInHierarchy && inactive == Inactive::Skip) return;
        for (auto& c : m_components)
            if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (auto* c : m_children) c->collect<T>(out, inactive);
    }

    World& m_world;
    ObjectId m_id;
    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_held = false; // part of a copy or scene still being built
    bool m_destroying = false;
    int m_scene = 0;
    std::uint64_t m_creationSerial = 0;
    Object* m_parent = nullptr;
    std::vector<Object*> m_children;
    Transform m_transform;
    std::vector<std::unique_ptr<Behaviour>> m_components;
};

} // namespace engine
