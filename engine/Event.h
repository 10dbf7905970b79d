#pragma once
// An event with a subscriber list.
//
// Subscribers are identified by (object, member function): subscribing `&T::f` on a behaviour
// and later unsubscribing a freshly written `&T::f` on the same behaviour removes it.
// The list is immutable; subscribe and unsubscribe build a new list and install it with a
// compare-and-swap loop, so concurrent changes are never lost.
//
// invoke() calls a snapshot of the list in order of subscription. A subscriber added inside a
// handler is first called on the next invoke; one removed inside a handler is still called in
// the current one (as it is in the snapshot). A behaviour subscriber whose object has been
// destroyed is skipped, never called on freed memory. Subscribing the same (object, function)
// twice adds it twice; unsubscribing removes the most recent matching entry.
#include "engine/Behaviour.h"
#include "engine/MethodKey.h"
#include "engine/Refs.h"

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

struct SubscriberKey {
    BehaviourId behaviour;        // set for behaviour subscribers (checked for liveness)
    const void* object = nullptr; // set for other subscribers
    MethodKey method;
    friend bool operator==(const SubscriberKey&, const SubscriberKey&) = default;
};

template <class... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : m_list(std::make_shared<const List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class T> void subscribe(T* target, void (T::*fn)(Args...)) {
        add(keyOf(target, fn), bind(target, fn));
    }
    template <class T> void unsubscribe(T* target, void (T::*fn)(Args...)) { remove(keyOf(target, fn)); }
    void subscribe(const SubscriberKey& key, Handler handler) { add(key, std::move(handler)); }
    void unsubscribe(const SubscriberKey& key) { remove(key); }

    void invoke(Args... args) const {
        auto snapshot = m_list.load();
        for (const auto& s : *snapshot) {
            if (s.key.behaviour && !resolveBehaviour(s.key.behaviour)) continue;
            s.handler(args...);
        }
    }
    bool empty() const { return m_list.load()->empty(); }
    std::size_t size() const { return m_list.load()->size(); }
    void clear() { m_list.store(std::make_shared<const List>()); }

private:
    struct Entry {
        SubscriberKey key;
        Handler handler;
    };
    using List = std::vector<Entry>;

    template <class T> static SubscriberKey keyOf(T* target, void (T::*fn)(Args...)) {
        SubscriberKey key;
        if constexpr (std::is_base_of_v<Behaviour, T>)
            key.behaviour = behaviourIdOf(target);
        else
            key.object = target;
        key.method = methodKey(fn);
        return key;
    }
    template <class T> static Handler bind(T* target, void (T::*fn)(Args...)) {
        return [target, fn](Args... a) { (target->*fn)(a...); };
    }
    void add(const SubscriberKey& key, Handler handler) {
        auto old = m_list.load();
        std::shared_ptr<const List> next;
        do {
            auto list = std::make_shared<List>(*old);
            list->push_back({key, handler});
            next = std::move(list);
        } while (!m_list.compare_exchange_weak(old, next));
    }
    void remove(const SubscriberKey& key) {
        auto old = m_list.load();
        std::shared_ptr<const List> next;
        do {
            auto list = std::make_shared<List>(*old);
            for (auto it = list->rbegin(); it != list->rend(); ++it)
                if (it->key == key) {
                    list->erase(std::next(it).base());
                    break;
                }
            next = std::move(list);
        } while (!m_list.compare_exchange_weak(old, next));
    }

    std::atomic<std::shared_ptr<const List>> m_list;
};

// Keeps `fn` of `target` subscribed to `event` (on) or not, once: `subscribed` says whether it
// is, so that asking for what already holds changes nothing (a listener told to listen twice
// still hears each raise once).
template <class T, class... Args>
void keepSubscribed(Event<Args...>& event, T* target, void (T::*fn)(Args...), bool on, bool& subscribed) {
    if (on == subscribed) return;
    subscribed = on;
    if (on)
        event.subscribe(target, fn);
    else
        event.unsubscribe(target, fn);
}

} // namespace engine
