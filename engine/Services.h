#pragma once
// The engine's services: replaceable parts behind small interfaces (the reachability checker,
// physics, the audio output, ...), held in one table per world so that tests and front ends
// install their own. Adding a service touches its own files only:
//
//   class Physics : public Service {          // the interface
//   public:
//       using ServiceInterface = Physics;     // the table's key, inherited by implementations
//       static constexpr int pollOrder = 20;  // optional: polled in the input phase, lowest first
//       void poll(World&) override;           // optional
//       ...
//   };
//   ENGINE_DEFAULT_SERVICE(Physics, ColliderPhysics)   // in a .cpp: what a new world installs
//
//   world.service<Physics>()                          // the installed one, or null
//   world.services().install(std::make_unique<MyPhysics>())
//
// A service is owned by its world and dies with it; it is never shared between worlds.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class World;

class Service {
public:
    virtual ~Service() = default;
    // Once per frame, in the input phase, in increasing `pollOrder` of the interfaces.
    virtual void poll(World&) {}
};

namespace detail {
std::size_t nextServiceSlot();
template <class S> std::size_t serviceSlot() {
    static const std::size_t slot = nextServiceSlot();
    return slot;
}
struct DefaultService {
    std::size_t slot;
    int pollOrder;
    std::function<std::unique_ptr<Service>(World&)> make;
};
void addDefaultService(DefaultService service);
const std::vector<DefaultService>& defaultServices();
template <class I> constexpr int pollOrderOf() {
    if constexpr (requires { I::pollOrder; })
        return I::pollOrder;
    else
        return 0;
}
} // namespace detail

class Services {
public:
    // The installed service of interface S (S or an implementation of it), or null.
    template <class S> typename S::ServiceInterface* find() const {
        using I = typename S::ServiceInterface;
        std::size_t slot = detail::serviceSlot<I>();
        return slot < m_slots.size() ? static_cast<I*>(m_slots[slot].service.get()) : nullptr;
    }
    // Installs `service` in its interface's slot, replacing (and destroying) the one there.
    template <class S> S& install(std::unique_ptr<S> service) {
        using I = typename S::ServiceInterface;
        S& ref = *service;
        put(detail::serviceSlot<I>(), detail::pollOrderOf<I>(), std::unique_ptr<Service>(std::move(service)));
        return ref;
    }
    template <class S> void remove() { put(detail::serviceSlot<typename S::ServiceInterface>(), 0, nullptr); }

    void installDefaults(World& world);
    void pollAll(World& world);

private:
    struct Slot {
        std::unique_ptr<Service> service;
        int pollOrder = 0;
    };
    void put(std::size_t slot, int pollOrder, std::unique_ptr<Service> service);
    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_pollOrder; // slots, by pollOrder then slot
};

template <class I, class Impl> struct DefaultServiceRegistrar {
    DefaultServiceRegistrar() {
        detail::addDefaultService(
            {detail::serviceSlot<I>(), detail::pollOrderOf<I>(), [](World& w) -> std::unique_ptr<Service> {
                 if constexpr (std::is_constructible_v<Impl, World&>)
                     return std::make_unique<Impl>(w);
                 else
                     return std::make_unique<Impl>();
             }});
    }
};

} // namespace engine

// In a .cpp file: every new world installs an `Impl` as its `Interface` service.
#define ENGINE_DEFAULT_SERVICE(Interface, Impl)                                                              \
    [[maybe_unused]] static const ::engine::DefaultServiceRegistrar<Interface, Impl>                         \
        engineDefault##Interface##_{};
