#pragma once
// Guards: checks of what a caller must have set up, for mistakes that would otherwise pass in
// silence (an operation on something the level lacks, a call at the wrong moment, a name that
// matches nothing). A failed guard writes one warning to the log that says what went wrong and
// how to put it right, and does nothing else: no abort and no exception, in every build. The
// caller then goes on as its own comment says (usually: the operation does nothing).
//
//   if (!engine::guard(ui != nullptr, "uiController.showTask did nothing: there is no HUD",
//                      "give the level's HUD canvas a uiController"))
//       return;
//
// Not for what is documented to do nothing when something is missing (a looked-up object that
// is not there, an event without subscribers): those stay silent.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Writes the warning "PROBLEM. Fix: FIX" to the running world's log.
void guardFailed(std::string_view problem, std::string_view fix);

// guardFailed(problem, fix) when `ok` is false; returns `ok`.
inline bool guard(bool ok, std::string_view problem, std::string_view fix) {
    if (!ok) guardFailed(problem, fix);
    return ok;
}

// For messages about a name that matches nothing: the name among `known` that is nearest to
// `wrong` (fewest letters added, removed or changed; case differences count half), or "" when
// none is close enough to be a likely misspelling (or `wrong` is empty).
std::string nearestName(std::string_view wrong, const std::vector<std::string>& known);
// Up to `most` names among `known` close enough to `wrong` to be what was meant, nearest first
// (the first is nearestName's answer).
std::vector<std::string> nearestNames(std::string_view wrong, const std::vector<std::string>& known,
                                      std::size_t most);

} // namespace engine
