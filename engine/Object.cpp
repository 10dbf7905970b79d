/*
 * Holds an object's identity, its place in the tree and its behaviours, and tells the world when
 * the name, tag, active flag or parent changes. Each setter changes the member first and notifies
 * afterwards, passing the old name, tag or parent along. Parent and child links are plain pointers
 * that must be kept in step on both sides, while the behaviours are owned here.
 */
#include "engine/Object.h"

#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/World.h"

#include <algorithm>

namespace engine {

Object::Object(World& world, ObjectId id, std::string name)
    : m_world(world), m_id(id), m_name(std::move(name)), m_transform(*this) {}

Object::~Object() = default;

void Object::setName(std::string name) {
    if (name == m_name) return;
    std::string old = std::exchange(m_name, std::move(name));
    m_world.objectRenamed(*this, old);
}

void Object::setTag(std::string tag) {
    if (tag == m_tag) return;
    std::string old = std::exchange(m_tag, std::move(tag));
    m_world.objectRetagged(*this, old);
}

void Object::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    m_world.refreshActive(*this);
}

void Object::destroy() { m_world.requestDestroy(*this); }

void Object::setParent(Object* parent, WorldPosition mode) {
    if (parent == m_parent) return;
    // The walk starts at the new parent itself, so making an object its own child is refused too.
    // A cycle would keep path() and the upward loops from ending.
    for (Object* p = parent; p; p = p->m_parent)
        if (p == this) {
            m_world.log().errorf("cannot make {} a child of its own descendant {}", path(), parent->path());
            return;
        }
    // Taken while the old parent is still linked, because the world pose depends on the chain of
    // parents.
    glm::vec3 pos = m_transform.position();
    glm::quat rot = m_transform.rotation();
    glm::vec3 scale = m_transform.lossyScale();
    Object* old = m_parent;
    if (old) std::erase(old->m_children, this);
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    if (mode == WorldPosition::Keep) {
        m_transform.setPosition(pos);
        m_transform.setRotation(rot);
        // Divided per axis by the new parent's scale: a world scale of 6 under a parent scaled by
        // 2 becomes a local 3.
        glm::vec3 ps = parent ? parent->m_transform.lossyScale() : glm::vec3(1);
        m_transform.setLocalScale(scale / ps);
    }
    m_world.reparented(*this, old);
}

int Object::siblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_world.roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Object::setSiblingIndex(int index) {
    if (!m_parent) return; // roots keep creation order
    auto& list = m_parent->m_children;
    std::erase(list, this);
    // Clamped after the removal, when the list is one shorter: with three children, index 5
    // becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

bool Object::isDescendantOf(const Object& ancestor) const {
    for (const Object* p = m_parent; p; p = p->m_parent)
        if (p == &ancestor) return true;
    return false;
}

Object* Object::findChild(std::string_view name) const {
    for (auto* c : m_children)
        if (c->m_name == name) return c;
    return nullptr;
}

std::string Object::path() const { return m_parent ? m_parent->path() + "/" + m_name : m_name; }

Behaviour& Object::attach(std::unique_ptr<Behaviour> behaviour) {
    // The reference is taken before the move empties the pointer, and the list owns the behaviour
    // before the world hears of it.
    Behaviour& b = *behaviour;
    m_components.push_back(std::move(behaviour));
    m_world.attached(*this, b);
    return b;
}

Behaviour* Object::componentByUid(std::uint64_t uid) const {
    for (auto& c : m_components)
        if (c->uid() == uid) return c.get();
    return nullptr;
}

void Object::sendMessage(std::string_view message, const Value& argument) {
    if (!m_activeInHierarchy) return;
    // Handlers may add behaviours; those added during delivery do not receive this message.
    const std::size_t count = m_components.size();
    // Indexing survives a reallocation when a handler adds behaviours, where iterators would not;
    // the second bound ends the loop if the list has shrunk.
    for (std::size_t i = 0; i < count && i < m_components.size(); ++i) {
        Behaviour* b = m_components[i].get();
        const MessageInfo* m = b->classInfo().message(message);
        if (!m) continue;
        if (!m->call(*b, argument))
            m_world.log().warningf("message \"{}\" to {} ({}) expects {}, got {}", message, path(),
                                   b->classInfo().name, m->argType, valueTypeName(argument));
    }
}

} // namespace engine
