/*
 * Decides from a file's kind, the operation and the token whether a request may go on: nullopt
 * lets it pass, a Refusal carries the status and reason.
 */
#include "server/access.h"

#include "server/names.h"

namespace server {

std::optional<Refusal> checkFileAccess(const FileAccess& a) {
    switch (classifyFileName(a.name)) {
    case FileKind::UserFile:
        return Refusal{403, "the user file is not served to game clients"};
    case FileKind::LearnerResults:
        if (a.token && a.token->resultsFile == a.name) return std::nullopt;
        return Refusal{403, a.token ? "a learner token opens only its own results file"
                                    : "a learner's results file needs that learner's token"};
    case FileKind::GuestResults:
        // A write that also carries If-Match is refused, because admit() would let that header win
        // over If-None-Match.
        if (a.operation != FileOperation::Write || (a.createOnly && !a.ifMatch)) return std::nullopt;
        return Refusal{428, "guest results files may only be created: send If-None-Match: *"};
    case FileKind::GamesFile:
    case FileKind::Other:
        break;
    }
    return std::nullopt;
}

} // namespace server
