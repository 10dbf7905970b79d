// The save-file store: records by key in named files on two shelves, in memory and on disk;
// atomic writes that leave the old file byte-identical when any step fails; temporary files of
// interrupted writes swept and never loaded; corrupt files logged and set aside; and a writer
// killed at random instants never leaves a torn file.
#include "engine/SaveStore.h"

#include "common/Fixture.h"
#include "common/ScratchFolder.h"

#include <csignal>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using testing_support::EngineTest;
using testing_support::ScratchFolder;

namespace {

// Reads in binary mode so that the comparison is byte for byte. A file that cannot be opened gives
// an empty string.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names in sorted order, since directory iteration promises none. Names with a leading dot are
// included, so leftover temporary files show up. With the error code overload a missing folder
// gives an empty list instead of an exception.
std::vector<std::string> folderListing(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Runs each test against both stores, so that the one in memory keeps the same rules as the one on
// disk. The parameter is true for disk.
class SaveStoreTest : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    // Declared before the store because members are built in this order and destroyed in reverse:
    // the folder is there before the store opens and outlives it.
    ScratchFolder dir;
    // The two make_unique results have unrelated types, so one branch is converted to the base
    // pointer by hand to give the conditional a common type.
    std::unique_ptr<SaveStore> store =
        GetParam() ? std::unique_ptr<SaveStore>(std::make_unique<FileSaveStore>(
                         FileSaveStore::Folders{dir.path() / "data", dir.path() / "state"}))
                   : std::make_unique<MemorySaveStore>();
};

TEST_P(SaveStoreTest, RecordsByKeyInNamedFilesOnTwoShelves) {
    EXPECT_FALSE(store->fileExists("demoGames.es3"));
    // Asking for a key in an absent file is an ordinary miss, as is loading it: false and nullopt,
    // not an error.
    EXPECT_FALSE(store->keyExists("demoGames.es3", "anna"));
    EXPECT_EQ(store->load("demoGames.es3", "anna"), std::nullopt);

    // Three saves, two keys: the last one must replace the record of the first and leave "other"
    // alone, so duration reads 6 and n reads 1 below.
    ASSERT_TRUE(store->save("demo_anna_Game_3_.es3", "anna", {{"username", "anna"}, {"duration", 5}}));
    ASSERT_TRUE(store->save("demo_anna_Game_3_.es3", "other", {{"n", 1}}));
    ASSERT_TRUE(store->save("demo_anna_Game_3_.es3", "anna", {{"username", "anna"}, {"duration", 6}}));
    EXPECT_TRUE(store->keyExists("demo_anna_Game_3_.es3", "anna"));
    EXPECT_FALSE(store->keyExists("demo_anna_Game_3_.es3", "Anna")) << "keys are exact";
    EXPECT_EQ((*store->load("demo_anna_Game_3_.es3", "anna"))["duration"], 6) << "the same key is replaced";
    EXPECT_EQ((*store->load("demo_anna_Game_3_.es3", "other"))["n"], 1);
    // The file is the server's encoding: one JSON object from key to record.
    auto bytes = store->readFile("demo_anna_Game_3_.es3");
    // Stops the test here if the file could not be read, since the next line dereferences the
    // result.
    ASSERT_TRUE(bytes);
    auto doc = nlohmann::json::parse(*bytes);
    EXPECT_EQ(doc,
              (nlohmann::json{{"anna", {{"username", "anna"}, {"duration", 6}}}, {"other", {{"n", 1}}}}));

    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3", Shelf::Pending)) << "shelves are apart";
    // A move takes the file off one shelf and puts it on the other with its bytes unchanged; they
    // are compared with the copy read before the move.
    ASSERT_TRUE(store->moveFile("demo_anna_Game_3_.es3", Shelf::Saves, Shelf::Pending));
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3"));
    EXPECT_EQ(store->readFile("demo_anna_Game_3_.es3", Shelf::Pending), bytes);
    EXPECT_EQ(store->fileNames(Shelf::Pending), std::vector<std::string>{"demo_anna_Game_3_.es3"});

    ASSERT_TRUE(store->deleteFile("demo_anna_Game_3_.es3", Shelf::Pending));
    EXPECT_FALSE(store->fileExists("demo_anna_Game_3_.es3", Shelf::Pending));
    EXPECT_TRUE(store->deleteFile("demo_anna_Game_3_.es3", Shelf::Pending)) << "an absent file is no error";
}

TEST_P(SaveStoreTest, NamesOutsideTheServersRuleAreRefused) {
    // One name per broken rule: empty, a path upwards, a leading dot, a separator, a space, two
    // dots in a row, and a letter outside ASCII. Every operation must refuse the name by itself.
    // Deleting is refused too, although deleting an absent file with a valid name succeeds.
    for (const char* name : {"", "../escape.es3", ".hidden", "a/b.es3", "a b.es3", "x..y", "\xc3\xa9.es3"}) {
        EXPECT_FALSE(store->save(name, "k", 1)) << name;
        EXPECT_FALSE(store->writeFile(name, "{}")) << name;
        EXPECT_FALSE(store->deleteFile(name)) << name;
        EXPECT_FALSE(store->fileExists(name)) << name;
    }
    // The refusals must also have had no effect: no file was made under some altered name.
    EXPECT_TRUE(store->fileNames(Shelf::Saves).empty());
    // The length limit from both sides: 200 characters are accepted, 201 are not.
    EXPECT_FALSE(store->save(std::string(201, 'a'), "k", 1));
    EXPECT_TRUE(store->save(std::string(200, 'a'), "k", 1));
}

TEST_P(SaveStoreTest, DownloadsThatAreNotTheEncodingAreRefused) {
    ASSERT_TRUE(store->save("good.es3", "k", 1));
    // Two ways to be wrong: the cut-off object and the empty text are not JSON at all, while the
    // array and the string are valid JSON but not an object from key to record.
    for (const char* bytes : {"[1, 2]", "{\"k\": ", "", "\"text\""})
        EXPECT_FALSE(store->writeFile("good.es3", bytes)) << bytes;
    // The check comes before the write, so a refused download must not cost the good file that is
    // already there.
    EXPECT_EQ(store->load("good.es3", "k"), 1) << "the file is unchanged";
    EXPECT_TRUE(store->writeFile("good.es3", "{\"k\": 2}"));
    EXPECT_EQ(store->load("good.es3", "k"), 2);
}

// The name generator turns the parameter into a readable suffix, so a failure says which store it
// came from.
INSTANTIATE_TEST_SUITE_P(MemoryAndDisk, SaveStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

// Tests that need real files: they plant or read bytes behind the store's back, so they keep the
// folder paths and make their stores themselves.
class FileSaveStoreTest : public EngineTest {
protected:
    ScratchFolder dir;
    FileSaveStore::Folders folders{dir.path() / "data", dir.path() / "state"};
};

TEST_F(FileSaveStoreTest, ACorruptFileIsLoggedReadAsEmptyAndSetAsideWhenSavedInto) {
    FileSaveStore store(folders);
    ASSERT_TRUE(store.save("good.es3", "k", 1));
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the store reads it. The text lacks its closing brace, so it does not parse.
    std::ofstream(folders.saves / "bad.es3") << "{\"k\": 1";
    EXPECT_FALSE(store.keyExists("bad.es3", "k"));
    EXPECT_TRUE(log().contains("save store: save file bad.es3 is corrupt (not JSON); it is read as empty"));
    EXPECT_TRUE(store.keyExists("good.es3", "k")) << "the rest of the store goes on";
    // Saving into a corrupt file starts from an empty one, but the old bytes are first kept under
    // the name with .corrupt added.
    ASSERT_TRUE(store.save("bad.es3", "k", 2));
    EXPECT_EQ(store.load("bad.es3", "k"), 2);
    EXPECT_EQ(bytesOf(folders.saves / "bad.es3.corrupt"), "{\"k\": 1") << "nothing is lost";
}

TEST_F(FileSaveStoreTest, AFailedStepLeavesTheOldFileByteIdenticalAndNoTemporaryFile) {
    using Step = FileSaveStore::Step;
    // Each stage of a write fails in turn. All rounds share one folder, and each starts with a
    // good save of "old" before the hook is set.
    for (Step failing : {Step::Write, Step::Sync, Step::Rename}) {
        FileSaveStore store(folders);
        ASSERT_TRUE(store.save("demoGames.es3", "k", "old"));
        const std::string before = bytesOf(folders.saves / "demoGames.es3");
        // The hook is asked at each step: a text makes that step fail with this reason, nullopt
        // lets it go on. The step is captured by value.
        store.faultHook = [failing](Step s) -> std::optional<std::string> {
            if (s == failing) return "No space left on device";
            return std::nullopt;
        };
        auto saved = store.save("demoGames.es3", "k", "new");
        ASSERT_FALSE(saved) << static_cast<int>(failing);
        // The reason must reach the caller inside the error text, not just a bare failure.
        EXPECT_NE(saved.error().find("No space left on device"), std::string::npos) << saved.error();
        EXPECT_EQ(bytesOf(folders.saves / "demoGames.es3"), before) << static_cast<int>(failing);
        // Listed while the same store is still open, so the failed save itself has to clean up;
        // the sweep done when a store is made cannot help.
        EXPECT_EQ(folderListing(folders.saves), std::vector<std::string>{"demoGames.es3"})
            << "no temporary file is left";
        EXPECT_EQ(store.load("demoGames.es3", "k"), "old");
    }
}

TEST_F(FileSaveStoreTest, TemporaryFilesOfInterruptedWritesAreSweptAndNeverLoaded) {
    {
        // This store is gone before the temporary files are planted, so only making the second
        // store can sweep them.
        FileSaveStore store(folders);
        ASSERT_TRUE(store.save("demoGames.es3", "k", 1));
        ASSERT_TRUE(store.save("demo_1_Guest_3_.es3", "guest", 1, Shelf::Pending));
    }
    // Whole JSON with a different value: if the store ever took it for the real file, k would read
    // 2 instead of 1. The one on the pending shelf is cut off in the middle.
    std::ofstream(folders.saves / ".demoGames.es3.tmp-AbC123") << "{\"k\": 2}";
    std::ofstream(folders.pending / ".demo_1_Guest_3_.es3.tmp-x1y2z3") << "{\"guest\"";
    // Both folders are listed right after this line, so the sweep has to happen while the store is
    // made, not at its first load or save.
    FileSaveStore store(folders);
    EXPECT_EQ(folderListing(folders.saves), std::vector<std::string>{"demoGames.es3"});
    EXPECT_EQ(folderListing(folders.pending), std::vector<std::string>{"demo_1_Guest_3_.es3"});
    EXPECT_EQ(store.load("demoGames.es3", "k"), 1);
    EXPECT_TRUE(
        log().contains("save store: removed .demoGames.es3.tmp-AbC123, left by an interrupted write"));
}

TEST_F(FileSaveStoreTest, FoldersFollowTheXdgVariablesAndAnEmptyOneCountsAsUnset) {
    // A null data or state means the variable is unset, an empty string means it is set but empty;
    // both must give the folders below HOME.
    struct Case {
        const char* data;
        const char* state;
        const char* home;
        std::string saves, pending;
    } cases[] = {
        {"/x/data", "/x/state", "/home/u", "/x/data/trainer", "/x/state/trainer"},
        {"", "", "/home/u", "/home/u/.local/share/trainer", "/home/u/.local/state/trainer"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/trainer", "/home/u/.local/state/trainer"},
    };
    // Copies the value into a string, because the pointer from getenv may no longer be valid after
    // a setenv.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    // The environment belongs to the whole process, so the old values are put back at the end. The
    // loop uses EXPECT and not ASSERT, which would return early and skip that.
    auto data = keep("XDG_DATA_HOME"), state = keep("XDG_STATE_HOME"), home = keep("HOME");
    for (const auto& c : cases) {
        restore("XDG_DATA_HOME", c.data ? std::optional<std::string>(c.data) : std::nullopt);
        restore("XDG_STATE_HOME", c.state ? std::optional<std::string>(c.state) : std::nullopt);
        ::setenv("HOME", c.home, 1);
        auto f = FileSaveStore::userFolders("trainer");
        EXPECT_EQ(f.saves, c.saves);
        EXPECT_EQ(f.pending, c.pending);
    }
    restore("XDG_DATA_HOME", data);
    restore("XDG_STATE_HOME", state);
    restore("HOME", home);
}

// A writer process saves numbered records in a loop and is killed with SIGKILL at random
// instants; after every kill the file is whole (the last or the one before) and, once a store
// is made again, no temporary file is left.
TEST_F(FileSaveStoreTest, KilledWritersNeverLeaveATornFile) {
    // A fixed seed gives the same saves and spins on every run of the test; where a kill lands
    // still depends on the machine's timing.
    std::mt19937 random(20240503);
    // Highest record number read so far. The folder is kept from run to run, so a smaller number
    // would mean that an older file had replaced a newer one.
    int lastSeen = 0;
    int interrupted = 0; // runs killed inside a write, leaving its temporary file
    for (int run = 0; run < 200; ++run) {
        // The child's standard output goes into this pipe, and the parent takes one byte from it
        // for each finished save.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child only redirects its output and becomes the writer program. If that fails it
        // leaves through _exit, so that it never runs the rest of the test or the exit handlers
        // copied from the parent.
        if (child == 0) {
            ::close(pipeFds[0]);
            ::dup2(pipeFds[1], 1);
            ::execl(SAVE_STORE_WRITER, SAVE_STORE_WRITER, folders.saves.c_str(), std::to_string(run).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        // Let the writer finish a random number of saves (0 to 3), then kill it a random number of
        // spins later, so the kill lands anywhere inside a save.
        const int saves = std::uniform_int_distribution<int>(0, 3)(random);
        char byte;
        // Each read blocks until a byte comes. It returns 0 when the writer has died, which works
        // only because the parent closed its own write end; otherwise a writer that ended early
        // would hang the test.
        for (int i = 0; i < saves && ::read(pipeFds[0], &byte, 1) == 1; ++i) {}
        // Volatile keeps the compiler from removing the empty loop that serves as the delay.
        volatile long spin = std::uniform_int_distribution<long>(0, 200000)(random);
        while (spin > 0) spin = spin - 1;
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure it is gone, so nothing writes to the folder while
        // the file is checked.
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);

        const auto file = folders.saves / "demoGames.es3";
        // The first runs may be killed before any save has finished, so a missing file is allowed.
        if (std::filesystem::exists(file)) {
            // With exceptions turned off, text that does not parse gives a discarded value, which
            // the next line can report together with the run and the bytes.
            auto doc = nlohmann::json::parse(bytesOf(file), nullptr, false);
            ASSERT_FALSE(doc.is_discarded()) << "torn file after run " << run << ": " << bytesOf(file);
            ASSERT_TRUE(doc.contains("record")) << bytesOf(file);
            const int seen = doc["record"]["n"].get<int>();
            EXPECT_GE(seen, lastSeen) << "an older file came back";
            lastSeen = seen;
            // The padding has to be there in full, so the record is checked to its end and not
            // only at its number.
            EXPECT_EQ(doc["record"]["pad"].get<std::string>().size(), 4096u);
        }
        // The log gathers lines over all runs, so the count before and after making the store
        // tells whether this run left something to sweep.
        const auto swept = log().count("left by an interrupted write");
        FileSaveStore reopened(folders);
        // The comparison adds at most one per run, however many lines were logged.
        interrupted += log().count("left by an interrupted write") > swept;
        for (const auto& name : folderListing(folders.saves))
            EXPECT_EQ(name, "demoGames.es3") << "left after run " << run;
    }
    EXPECT_GT(lastSeen, 0) << "the writers saved something";
    // Without this the test could pass with every kill landing between two saves, having proved
    // nothing about torn writes.
    EXPECT_GT(interrupted, 0) << "some kills landed inside a write";
    RecordProperty("killedInsideAWrite", interrupted);
}

} // namespace
