// A writer for the save store's crash test: saves numbered records into FOLDER/demoGames.es3 in
// a loop, writing one byte to stdout after each save, until it is killed.
#include "engine/SaveStore.h"

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) return 64;
    engine::FileSaveStore store({argv[1], argv[1]});
    const long base = std::stol(argv[2]) * 1000000L;
    const std::string pad(4096, 'p');
    for (long i = 1;; ++i) {
        if (!store.save("demoGames.es3", "record", {{"n", base + i}, {"pad", pad}})) return 1;
        if (::write(1, "s", 1) != 1) return 0;
    }
}
