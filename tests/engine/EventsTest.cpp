// Events: subscriber identity, call order, changes from inside a handler, destroyed
// subscribers, and concurrent subscription.
#include "common/Fixture.h"

#include <atomic>
#include <thread>

using namespace engine;
using testing_support::EngineTest;

namespace {

// Shared by all listeners and not locked, so only handlers invoked from the test's own thread may
// write to it. The concurrent test counts in Tally objects instead.
std::vector<std::string> calls;

// Both handlers have the same signature, so an event can tell them apart only by the function
// itself. Each entry holds object, handler and argument, which lets one comparison check who ran,
// in what order and with what.
class Listener : public Behaviour {
    ENGINE_BEHAVIOUR(Listener)
public:
    void onScore(int n) { calls.push_back(gameObject().name() + ".onScore " + std::to_string(n)); }
    void onOther(int n) { calls.push_back(gameObject().name() + ".onOther " + std::to_string(n)); }
};
// A subscriber that is not a behaviour.
struct Tally {
    // An atomic member makes a Tally neither copyable nor movable, so the concurrent test creates
    // its vector at full size. The addresses that serve as identities then stay put.
    std::atomic<int> count{0};
    void add(int n) { count += n; }
    // Counts nothing on purpose: it gives the same object a second function to subscribe.
    void other(int) {}
};

// Each helper writes its member-function expression anew, as code elsewhere in a game would.
template <class E> void subscribeScore(E& e, Listener& l) { e.subscribe(&l, &Listener::onScore); }
// Removal works only if the event compares the object and the value of the member-function
// pointer. Comparing wrappers made on each call would find no match.
template <class E> void unsubscribeScore(E& e, Listener& l) { e.unsubscribe(&l, &Listener::onScore); }

class EventTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The log is global and outlives a test, so leftovers from the one before would show up in
        // the first comparison.
        calls.clear();
    }
    // Hands over the log and leaves it empty, so each comparison covers only what happened since
    // the last one.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    Listener& listener(const char* name) { return world().createObject(name).addComponent<Listener>(); }
};

TEST_F(EventTest, AFreshlyWrittenSubscriptionRemovesOnlyTheSameObjectAndFunction) {
    Event<int> scored;
    Listener& a = listener("A");
    Listener& b = listener("B");
    Tally t;
    subscribeScore(scored, a);
    // The five subscriptions overlap on purpose: A has two functions, and A and B share one.
    // Matching by object alone or by function alone would remove too much; the right match leaves
    // three.
    scored.subscribe(&a, &Listener::onOther);
    subscribeScore(scored, b);
    scored.subscribe(&t, &Tally::add);
    scored.subscribe(&t, &Tally::other);

    unsubscribeScore(scored, a);
    scored.unsubscribe(&t, &Tally::add);
    scored.invoke(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"A.onOther 1", "B.onScore 1"}));
    // The tally's `other` is still subscribed and does run, but it adds nothing, so a count of 0
    // means `add` is gone.
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(scored.size(), 3u);

    unsubscribeScore(scored, a); // no longer there: nothing else goes
    EXPECT_EQ(scored.size(), 3u);
}

TEST_F(EventTest, SubscribersRunInOrderOfSubscriptionAndTheLatestDuplicateGoesFirst) {
    Event<int> scored;
    Listener& a = listener("A");
    Listener& b = listener("B");
    Listener& c = listener("C");
    scored.subscribe(&c, &Listener::onScore);
    scored.subscribe(&a, &Listener::onScore);
    scored.subscribe(&b, &Listener::onScore);
    scored.subscribe(&a, &Listener::onScore); // twice: called twice
    scored.invoke(2);
    EXPECT_EQ(take(), (std::vector<std::string>{"C.onScore 2", "A.onScore 2", "B.onScore 2", "A.onScore 2"}));

    // The order afterwards shows which of A's two entries went: C, A, B means the later one.
    // Removing the earlier would have left C, B, A.
    scored.unsubscribe(&a, &Listener::onScore);
    scored.invoke(3);
    EXPECT_EQ(take(), (std::vector<std::string>{"C.onScore 3", "A.onScore 3", "B.onScore 3"}));
}

TEST_F(EventTest, ChangesMadeInsideAHandlerTakeEffectFromTheNextInvoke) {
    Event<int> scored;
    Listener& late = listener("Late");
    Listener& removed = listener("Removed");
    // A lambda has no object and member function to be known by, so it is subscribed under an
    // explicit key. The key's own address serves as its identity, and the lambda needs that key to
    // remove itself.
    SubscriberKey changer;
    changer.object = &changer;
    // In the first invoke, Removed still runs and Late does not, although both changes were made
    // before Removed's turn. In the second, only Late is left. The handler also removes itself
    // while running, so its callable must outlive its own call.
    scored.subscribe(changer, [&](int n) {
        calls.push_back("changer " + std::to_string(n));
        if (n == 1) {
            scored.subscribe(&late, &Listener::onScore);
            scored.unsubscribe(&removed, &Listener::onScore);
            scored.unsubscribe(changer); // itself
        }
    });
    scored.subscribe(&removed, &Listener::onScore);

    scored.invoke(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"changer 1", "Removed.onScore 1"}));
    scored.invoke(2);
    EXPECT_EQ(take(), (std::vector<std::string>{"Late.onScore 2"}));
}

TEST_F(EventTest, ADestroyedBehaviourSubscriberIsSkipped) {
    Event<int> scored;
    Listener& gone = listener("Gone");
    Listener& kept = listener("Kept");
    scored.subscribe(&gone, &Listener::onScore);
    scored.subscribe(&kept, &Listener::onScore);
    gone.gameObject().destroy();
    scored.invoke(1);
    EXPECT_EQ(take(), (std::vector<std::string>{"Gone.onScore 1", "Kept.onScore 1"}))
        << "destruction takes effect at the end of the frame";
    step();
    // The behaviour is freed now; calling it would be a use after free that ASan reports.
    scored.invoke(2);
    EXPECT_EQ(take(), (std::vector<std::string>{"Kept.onScore 2"}));
    // A new object in the freed slot is not mistaken for the old subscriber.
    listener("Gone");
    scored.invoke(3);
    EXPECT_EQ(take(), (std::vector<std::string>{"Kept.onScore 3"}));
}

TEST_F(EventTest, ConcurrentSubscribersAreNeverLost) {
    constexpr int threads = 8;
    constexpr int perThread = 150;
    Event<int> scored;
    // Each tally is used by one thread and one round only: thread t takes the slots from t * 150
    // up to the next thread's. That makes 1200 distinct subscribers.
    std::vector<Tally> tallies(threads * perThread);
    // Holds the workers back until all have been started, so that their subscriptions really
    // overlap.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int i = 0; i < perThread; ++i) {
                Tally& mine = tallies[t * perThread + i];
                // Each round adds two entries and takes one away, leaving exactly one. A lost
                // addition or a removal that hits the wrong entry shows in the total of 1200 or in
                // a count.
                scored.subscribe(&mine, &Tally::add);
                scored.subscribe(&mine, &Tally::other);
                scored.unsubscribe(&mine, &Tally::other); // removals race with additions too
            }
        });
    go = true;
    // The size check and the invoke need every subscription to be finished, so the threads are
    // joined first.
    for (auto& w : workers) w.join();

    EXPECT_EQ(scored.size(), tallies.size());
    scored.invoke(1);
    // Stops at the first wrong count instead of printing up to 1200 failures.
    for (std::size_t i = 0; i < tallies.size(); ++i) ASSERT_EQ(tallies[i].count, 1) << "subscriber " << i;
}

} // namespace
