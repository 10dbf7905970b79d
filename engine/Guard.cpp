/*
 * Reports failed guards as log warnings and finds likely intended names for a misspelt one. The
 * search scores each known name with a two-row edit distance, keeps those under a limit that grows
 * with the length of the wrong name, and sorts them nearest first. The single-name form is the
 * same search cut to one result.
 */
#include "engine/Guard.h"

#include "engine/World.h"

#include <algorithm>
#include <cctype>
#include <fmt/format.h>

namespace engine {

void guardFailed(std::string_view problem, std::string_view fix) {
    log().warning(fmt::format("{}. Fix: {}", problem, fix));
}

namespace {
// Edit distance in half steps: a letter that differs only in case costs 1, any other edit 2.
int distance(std::string_view a, std::string_view b) {
    std::vector<int> row(b.size() + 1), next(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(2 * j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        next[0] = static_cast<int>(2 * i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const unsigned char x = static_cast<unsigned char>(a[i - 1]),
                                y = static_cast<unsigned char>(b[j - 1]);
            // Handel against Handle differs in two letters and costs 4, while door against Door
            // costs only 1.
            const int change = x == y ? 0 : std::tolower(x) == std::tolower(y) ? 1 : 2;
            next[j] = std::min({row[j] + 2, next[j - 1] + 2, row[j - 1] + change});
        }
        std::swap(row, next);
    }
    return row[b.size()];
}
} // namespace

std::vector<std::string> nearestNames(std::string_view wrong, const std::vector<std::string>& known,
                                      std::size_t most) {
    // Without this an empty name would match every known name of one or two letters, whose
    // distance is at most 4.
    if (wrong.empty() || most == 0) return {};
    // At most two edits, or a third of the letters for longer names.
    const int limit = 2 * std::max<int>(2, static_cast<int>(wrong.size()) / 3);
    std::vector<std::pair<int, std::string>> close;
    for (const auto& name : known)
        if (const int d = distance(wrong, name); d > 0 && d <= limit) close.emplace_back(d, name);
    // A stable sort keeps equally near names in the order of the known list.
    std::stable_sort(close.begin(), close.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (auto& [d, name] : close) {
        if (out.size() == most) break;
        // Repeated known names are skipped here, so they don't use up places in the result.
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
    return out;
}

std::string nearestName(std::string_view wrong, const std::vector<std::string>& known) {
    auto best = nearestNames(wrong, known, 1);
    return best.empty() ? std::string() : best.front();
}

} // namespace engine
