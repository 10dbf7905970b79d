// Insert rate of a store on its own, the ceiling for uploads through the server.
// bench_store_insert (--dir DIR | --postgres URL) [--count N] [--threads T]
#include "server/store.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    CLI::App app{"Store insert rate"};
    std::string dir, url;
    int count = 2000, threads = 1;
    app.add_option("--dir", dir, "SQLite data directory");
    app.add_option("--postgres", url, "PostgreSQL URL");
    app.add_option("--count", count, "files to insert");
    app.add_option("--threads", threads, "inserting threads");
    CLI11_PARSE(app, argc, argv);
    // Both flags empty or both given make the two sides equal, so one comparison rejects either
    // mistake.
    if (dir.empty() == url.empty()) {
        std::fprintf(stderr, "bench_store_insert: give exactly one of --dir and --postgres\n");
        return 64;
    }
    server::StoreSettings settings;
    settings.dataDir = dir;
    settings.postgresUrl = url;
    settings.poolSize = static_cast<std::size_t>(threads);
    auto store = server::openStore(settings);
    if (!store) {
        std::fprintf(stderr, "bench_store_insert: %s\n", store.error().c_str());
        return 69;
    }
    // The 160 padding characters plus 20 of JSON around them make a 180-byte body, built once
    // before the clock starts and shared read-only by the workers.
    const std::string body = "{\"bench\":{\"pad\":\"" + std::string(160, 'p') + "\"}}";
    std::atomic<int> next{0};
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread, so no two write the
            // same name. Each thread takes one index too many before it stops: with 2000 files and
            // 4 threads, next ends at 2004.
            for (int i; (i = next++) < count;)
                (*store)->write("insert_" + std::to_string(i) + ".es3", body,
                                server::WriteCondition::always(), i);
        });
    for (auto& w : workers) w.join();
    // Taken after the joins, so the time covers starting the threads and their last writes, but
    // not opening the store.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d inserts with %d threads in %.2f s = %.0f inserts/s\n", (*store)->describe().c_str(),
                count, threads, seconds, count / seconds);
    // Removal comes after the report, so it stays out of the rate.
    for (int i = 0; i < count; ++i) (*store)->remove("insert_" + std::to_string(i) + ".es3");
}
