#pragma once
// References to objects and behaviours that survive their target: they resolve to nullptr
// once the target is destroyed. Authored fields hold these, never raw pointers, so that a
// copied template's references can be remapped and a stale one is never dereferenced.
#include "engine/Handle.h"

namespace engine {

class Object;
class Behaviour;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Object* object); // NOLINT: implicit on purpose, a reference is made from an object
    explicit ObjectRef(ObjectId id) : m_id(id) {}

    Object* get() const;
    Object* operator->() const { return get(); }
    Object& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectId id() const { return m_id; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.m_id == b.m_id; }

private:
    ObjectId m_id;
};

Behaviour* resolveBehaviour(const BehaviourId& id);
BehaviourId behaviourIdOf(const Behaviour* b);

template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* target) : m_id(behaviourIdOf(target)) {} // NOLINT: implicit like ObjectRef
    explicit Ref(BehaviourId id) : m_id(id) {}

    T* get() const { return static_cast<T*>(resolveBehaviour(m_id)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    BehaviourId id() const { return m_id; }
    void setId(BehaviourId id) { m_id = id; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_id == b.m_id; }

private:
    BehaviourId m_id;
};

} // namespace engine
