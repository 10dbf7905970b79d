// Named messages: delivery to every handling behaviour, typed arguments, inactive objects.
#include "common/Fixture.h"

#include <fmt/format.h>

using namespace engine;
using testing_support::EngineTest;

namespace {

// Shared by the handlers of both classes below, so the order of entries is the order of delivery
// across components. It lives at file scope and outlasts a test, which is why the fixture clears
// it.
std::vector<std::string> heard;

// Handles one message per argument type and writes down what arrived.
class Receiver : public Behaviour {
    ENGINE_BEHAVIOUR(Receiver)
public:
    void ping() { heard.push_back("ping"); }
    void flag(bool v) { heard.push_back(fmt::format("flag {}", v)); }
    void count(int v) { heard.push_back(fmt::format("count {}", v)); }
    void amount(float v) { heard.push_back(fmt::format("amount {}", v)); }
    void say(const std::string& v) { heard.push_back("say " + v); }
    void move(glm::vec3 v) { heard.push_back(fmt::format("move {} {} {}", v.x, v.y, v.z)); }
    // An empty reference is written as none instead of being followed. The clip handler below does
    // the same.
    void target(ObjectRef v) { heard.push_back("target " + (v ? v->name() : std::string("none"))); }
    void play(ClipRef v) { heard.push_back("play " + (v ? v->id : std::string("none"))); }
    // Registers each handler under its own name. The table test reads the expected argument type
    // back from this registration through staticClassInfo, so a handler left out here would give
    // it nothing to look up.
    static void describe(ClassBuilder<Receiver>& c) {
        ENGINE_MESSAGES(c, ping);
        ENGINE_MESSAGES(c, flag);
        ENGINE_MESSAGES(c, count);
        ENGINE_MESSAGES(c, amount);
        ENGINE_MESSAGES(c, say);
        ENGINE_MESSAGES(c, move);
        ENGINE_MESSAGES(c, target);
        ENGINE_MESSAGES(c, play);
    }
};
// A second class that shares one message name with Receiver.
class Echo : public Behaviour {
    ENGINE_BEHAVIOUR(Echo)
public:
    void ping() { heard.push_back("echo ping"); }
    static void describe(ClassBuilder<Echo>& c) { ENGINE_MESSAGES(c, ping); }
};
// Handles nothing.
class Deaf : public Behaviour {
    ENGINE_BEHAVIOUR(Deaf)
};
// Starts each test with an empty list of heard messages, after the engine's own setup has run.
class MessageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        heard.clear();
    }
    // Returns what was heard and leaves the list empty, so two checks in one test never see the
    // same message twice.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

TEST_F(MessageTest, TypedArgumentsReachTheirHandlerOrAreSkippedWithALogLine) {
    Object& o = world().createObject("O");
    o.addComponent<Receiver>();
    Object& other = world().createObject("Other");
    auto clip = std::make_shared<AudioClip>();
    clip->id = "hello";

    // Each row sets exactly one of delivered and got: the text a handler writes down, or the type
    // name the log line reports when the message is skipped.
    struct Case {
        const char* message;
        Value argument;
        const char* delivered; // null: skipped
        const char* got;       // the type named in the log line when skipped
    };
    // The accepted rows show that an int may become a float, while the rejected ones show that
    // other mismatches are not converted: a float is not cut down to an int, the text 7 is not
    // parsed, and 1 is not taken as true.
    const Case cases[] = {
        {"ping", {}, "ping", nullptr},
        {"ping", 5, "ping", nullptr}, // a handler without parameter ignores the argument
        {"flag", true, "flag true", nullptr},
        {"count", 7, "count 7", nullptr},
        {"amount", 2.5f, "amount 2.5", nullptr},
        {"amount", 3, "amount 3", nullptr}, // an int widens to float
        {"say", std::string("hi"), "say hi", nullptr},
        {"move", glm::vec3(1, 2, 3), "move 1 2 3", nullptr},
        {"target", ObjectRef(&other), "target Other", nullptr},
        {"play", ClipRef(clip), "play hello", nullptr},
        {"count", 2.5f, nullptr, "float"}, // no narrowing
        {"count", std::string("7"), nullptr, "string"},
        {"count", {}, nullptr, "none"},
        {"flag", 1, nullptr, "int"},
        {"say", true, nullptr, "bool"},
        {"target", std::string("Other"), nullptr, "string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} with {}", c.message, valueTypeName(c.argument)));
        // All rows share one world and one log, so lines from earlier skipped rows are still
        // there. Counting before the call lets each row check just what it added.
        const std::size_t lines = log().lines().size();
        o.sendMessage(c.message, c.argument);
        if (c.delivered) {
            EXPECT_EQ(take(), std::vector<std::string>{c.delivered});
            EXPECT_EQ(log().lines().size(), lines);
        } else {
            EXPECT_TRUE(take().empty());
            // Stops the test here if no line was added, because the check below reads the last
            // line and would otherwise compare with one from an earlier row or read from an empty
            // list.
            ASSERT_EQ(log().lines().size(), lines + 1);
            // The lookup result is dereferenced without a check, so a row that expects a skip must
            // name a message Receiver registers.
            const auto& handler = *Receiver::staticClassInfo().message(c.message);
            // For count with 2.5f the line ends in "got float", while the expected type is taken
            // from the handler's registration and not spelled out in the table.
            EXPECT_EQ(log().lines().back().text,
                      fmt::format("message \"{}\" to O (Receiver) expects {}, got {}", c.message,
                                  handler.argType, c.got));
        }
    }
}

TEST_F(MessageTest, EveryBehaviourThatHandlesTheNameGetsItInOrder) {
    Object& o = world().createObject("O");
    // The components are called in the order they were added. Deaf in the middle must not end the
    // delivery, and the two Echo components each get their own call.
    o.addComponent<Echo>();
    o.addComponent<Deaf>();
    o.addComponent<Receiver>();
    o.addComponent<Echo>();
    o.sendMessage("ping");
    EXPECT_EQ(take(), (std::vector<std::string>{"echo ping", "ping", "echo ping"}));
}

TEST_F(MessageTest, ANameNobodyHandlesHasNoEffect) {
    Object& o = world().createObject("O");
    o.addComponent<Deaf>();
    o.addComponent<Receiver>();
    // A name without a handler is silent, unlike a known name with a wrong argument, which leaves
    // a log line. The second call covers an object that has no behaviours of its own.
    o.sendMessage("nobodyHandlesThis", 3);
    world().createObject("Empty").sendMessage("ping");
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(log().lines().empty());
}

TEST_F(MessageTest, AnInactiveObjectGetsNothing) {
    Object& parent = world().createObject("P");
    Object& child = world().createObject("C", &parent);
    child.addComponent<Receiver>();
    Object& self = world().createObject("S");
    self.addComponent<Receiver>();

    // Covers both ways to be inactive: self through its own flag, child through its parent.
    self.setActive(false);
    parent.setActive(false); // the child is active itself, but not in the hierarchy
    self.sendMessage("count", 1);
    child.sendMessage("count", 2);
    child.sendMessage("count", std::string("wrong")); // not even a log line
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(log().lines().empty());

    // Only the message sent after this is heard. The earlier 2 was dropped, not kept for delivery
    // on reactivation.
    parent.setActive(true);
    child.sendMessage("count", 3);
    EXPECT_EQ(take(), std::vector<std::string>{"count 3"});
}

} // namespace
