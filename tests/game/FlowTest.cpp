// The scene chain: the connectivity verdict, "startup", the menu and the ways out of the level.
#include "characters/audioManager.h"
#include "common/Fixture.h"
#include "common/Loopback.h"
#include "engine/Reachability.h"
#include "engine/SaveStore.h"
#include "flow/endGame.h"
#include "flow/exitToMenu.h"
#include "flow/init.h"
#include "flow/startup.h"
#include "results/dataControl.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace engine;
using testing_support::EngineTest;

namespace {

// A small HTTP server on 127.0.0.1 answering every GET with a fixed status.
class StatusServer {
public:
    // The server is ready for requests when the constructor returns: it waits until is_running()
    // is true, so a probe made straight afterwards cannot come too early.
    explicit StatusServer(int status) {
        // The handler runs later on the server's side, after the constructor's parameter has gone,
        // so status is copied into it.
        m_server.Get(".*",
                     [status](const httplib::Request&, httplib::Response& res) { res.status = status; });
        // Binding happens on the calling thread before the listener starts, so m_port is set by
        // the time url() reads it. Letting the system pick a free port keeps servers of different
        // cases from clashing.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::yield();
    }
    // stop() makes the listening call return, which lets join() finish. Without the join,
    // destroying a thread that is still joinable would end the program.
    ~StatusServer() {
        m_server.stop();
        m_thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/generate_204"; }

private:
    // Declared before the thread that uses it, so it is built first and destroyed last.
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// A 200 is Restricted too: something answered, but not with the empty 204 the address is expected
// to give, as happens behind a login page.
TEST(ReachabilityProbe, OnlyA204CountsAsConnected) {
    struct Case {
        int status;
        NetStatus expected;
    } cases[] = {{204, NetStatus::Connected},
                 {200, NetStatus::Restricted},
                 {302, NetStatus::Restricted},
                 {503, NetStatus::Restricted}};
    for (auto& c : cases) {
        // Lives for one turn of the loop, so each status gets its own server and port.
        StatusServer server(c.status);
        EXPECT_EQ(HttpReachability::probe(server.url(), 5), c.expected) << c.status;
    }
}

TEST(ReachabilityProbe, NoAnswerWithinTheTimeoutIsNoConnection) {
    testing_support::SilentPort silent;
    // Two ways to fail with one verdict: the silent port lets the 0.3 s run out, while port 1
    // turns the connection down.
    EXPECT_EQ(HttpReachability::probe(silent.url(), 0.3f), NetStatus::NoConnection);
    EXPECT_EQ(HttpReachability::probe("http://127.0.0.1:1/", 0.3f), NetStatus::NoConnection) << "refused";
}

class FlowTest : public EngineTest {
protected:
    // The scene chain with empty stand-ins for the menu and the level.
    void chain(bool audioManagerInFirstScene = true) {
        // Only registers builders; the objects appear when a scene is loaded. The flag is captured
        // by value because the builder runs after chain() has returned.
        world().addScene("first", [audioManagerInFirstScene](World& w) {
            w.createObject("Init").addComponent<init>();
            w.createObject("DataControl").addComponent<dataControl>();
            if (audioManagerInFirstScene) w.createObject("AudioManager").addComponent<audioManager>();
        });
        world().addScene("startup", [](World& w) { w.createObject("Startup").addComponent<startup>(); });
        world().addScene("menu", [](World& w) { w.createObject("Menu"); });
        world().addScene("Area1", [](World& w) { w.createObject("Level"); });
    }
    // Gives null once "first" has been replaced, so a caller may use the result unchecked only
    // while that scene is still loaded.
    init* initBehaviour() {
        Object* o = world().find("Init");
        return o ? o->getComponent<init>() : nullptr;
    }
    // Frames until the HTTP checker has answered and its verdict has been delivered.
    void awaitVerdict() {
        // Uses the service unchecked, so a Reachability must be installed first. waitForResult()
        // blocks until there is an answer, and the frame after it hands the verdict to init.
        world().service<engine::Reachability>()->waitForResult();
        step();
    }
};

TEST_F(FlowTest, InitConfiguresTheCheckerAndStartsOneCheck) {
    chain();
    auto manual = std::make_unique<ManualReachability>();
    // Taken before the unique_ptr is moved away. Moving the pointer does not move the checker, so
    // the reference stays good while the service is installed.
    ManualReachability& checker = *manual;
    // Has to be in place before "first" loads: straight after the load the checker is already
    // configured and one check has been started.
    world().services().install(std::move(manual));
    world().loadSceneNow("first");
    EXPECT_EQ(checker.checkInterval(), 10.0f);
    EXPECT_EQ(checker.timeout(), 11.0f);
    EXPECT_TRUE(checker.debug());
    EXPECT_EQ(checker.checksStarted, 1);
    EXPECT_EQ(initBehaviour()->state, "");
    // 30 s is longer than both the interval of 10 s and the timeout of 11 s, and this checker
    // answers only when the test calls deliver(), so the chain must not move on by the clock
    // alone.
    advance(30);
    EXPECT_TRUE(world().isSceneLoaded("first")) << "nothing happens until a verdict arrives";
}

TEST_F(FlowTest, VerdictsOfARealServerSetStateAndOfflineMode) {
    struct Case {
        int status;
        const char* state;
        bool offline;
    } cases[] = {{204, "CONNECTED", false}, {200, "RESRTICTED", true}};
    for (auto& c : cases) {
        // The scenes and the checker are set up again after this for each status, so the second
        // verdict does not start from the first one's state.
        engine::resetRun();
        StatusServer server(c.status);
        chain();
        world().services().install(std::make_unique<HttpReachability>(server.url()));
        world().loadSceneNow("first");
        awaitVerdict();
        // init is still alive one frame after the verdict, because the load it started has not
        // ended yet. The ASSERT protects the dereference that follows.
        ASSERT_NE(initBehaviour(), nullptr);
        EXPECT_EQ(initBehaviour()->state, c.state);
        EXPECT_EQ(dataControl::noConnection, c.offline);
        ASSERT_TRUE(stepUntil([&] { return world().isSceneLoaded("startup"); }, 10));
        EXPECT_EQ(world().find("Init"), nullptr) << "the first scene is replaced";
        EXPECT_NE(world().find("DataControl"), nullptr) << "the data controller survives";
    }
}

TEST_F(FlowTest, UnreachableServerMeansOffline) {
    chain();
    world().services().install(std::make_unique<HttpReachability>("http://127.0.0.1:1/generate_204"));
    world().loadSceneNow("first");
    awaitVerdict();
    EXPECT_EQ(initBehaviour()->state, "OFFLINE");
    EXPECT_TRUE(dataControl::noConnection);
}

TEST_F(FlowTest, SecondVerdictBeforeTheLoadEndsStartsASecondLoad) {
    chain();
    auto manual = std::make_unique<ManualReachability>();
    ManualReachability& checker = *manual;
    world().services().install(std::move(manual));
    world().loadSceneNow("first");
    step();
    checker.deliver(NetStatus::Connected);
    EXPECT_FALSE(dataControl::noConnection);
    // One frame is not enough for the load to end, so init is still there to receive the second
    // verdict and starts another load. That is why "startup" is logged twice, while noConnection
    // goes from false to true.
    step();
    checker.deliver(NetStatus::Restricted);
    EXPECT_EQ(initBehaviour()->state, "RESRTICTED");
    EXPECT_TRUE(dataControl::noConnection) << "the flag follows the last verdict";
    // Long enough for both loads to end, yet well short of the one second that "startup" waits
    // before it loads the menu.
    advance(0.2f);
    EXPECT_EQ(log().count("Loaded scene startup"), 2u);
}

TEST_F(FlowTest, StartupRemovesTheAudioManagerAfterOneSecondAndLoadsTheMenu) {
    for (bool withAudio : {true, false}) {
        engine::resetRun();
        chain(withAudio);
        world().loadSceneNow("first");
        // The audio manager created in "first" survives this load, so it is there for "startup" to
        // remove. The run without one checks that the menu is loaded all the same.
        world().loadSceneNow("startup");
        EXPECT_EQ(world().find("AudioManager") != nullptr, withAudio);
        // 0.98 s is just short of the wait, and the further 0.05 s brings the total to 1.03 s,
        // just past it.
        advance(0.98f);
        EXPECT_FALSE(world().isSceneLoaded("menu"));
        advance(0.05f);
        EXPECT_TRUE(world().isSceneLoaded("menu")) << withAudio;
        EXPECT_EQ(world().find("AudioManager"), nullptr);
    }
}

TEST_F(FlowTest, ExitToMenuGoesBackThroughStartupAndKeepsTheLoginState) {
    chain(false);
    world().addScene("Area1", [](World& w) {
        w.createObject("AudioManager").addComponent<audioManager>();
        Object& leave = w.createObject("Leave");
        leave.addComponent<exitToMenu>();
    });
    world().loadSceneNow("first");
    // Set by hand after "first" has loaded, to be found unchanged after the trip through
    // "startup".
    dataControl::connectionState = 1;
    world().loadSceneNow("Area1");
    step();
    EXPECT_TRUE(world().isSceneLoaded("startup")) << "loaded at the end of the frame it started in";
    advance(1.02f);
    EXPECT_TRUE(world().isSceneLoaded("menu"));
    EXPECT_EQ(world().find("AudioManager"), nullptr) << "no audio manager left from the level";
    EXPECT_EQ(dataControl::connectionState, 1);
}

TEST_F(FlowTest, EndGameStoresResultsOnlyForLoggedInLearnersAndOnlineGuests) {
    // State 1 leaves one file on the Saves shelf and state 2 one on the Pending shelf; -1 and 0
    // leave neither, though the end of the game is logged for all four.
    for (int state : {-1, 0, 1, 2}) {
        engine::resetRun();
        dataControl::connectionState = state;
        dataControl::username = state == 1 ? "anna" : "guest";
        // The data controller and a new save exist before endGame is added, so there are results
        // to store when it runs.
        world().createObject("DataControl").addComponent<dataControl>().projectPrefix = "demo";
        dataControl::makeNewgame();
        world().createObject("End").addComponent<endGame>();
        step(3);
        EXPECT_TRUE(log().contains("gameController.endGame"));
        // The default cloud answers nothing, so what was stored is still on the device.
        auto* store = world().service<SaveStore>();
        EXPECT_EQ(store->fileNames(Shelf::Saves).size(), state == 1 ? 1u : 0u) << state;
        EXPECT_EQ(store->fileNames(Shelf::Pending).size(), state == 2 ? 1u : 0u) << state;
    }
}

} // namespace
