#include "results/dataControl.h"

#include "engine/Guard.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>

void dataControl::awake() {
    if (instance && instance.get() != this) {
        // A second copy (the first scene loaded again) gives way to the one that holds the state.
        gameObject().destroy();
        return;
    }
    instance = this;
    if (!gameObject().parent()) gameObject().world().dontDestroyOnLoad(gameObject());
}

void dataControl::saveResults() { engine::log().info("dataControl.saveResults"); }

void dataControl::makeNewgame() { saveData = Save{}; }

void dataControl::addAnswer(const std::vector<std::int32_t>& answer, std::int32_t numOfAnswers) {
    if (!saveData) {
        engine::guardFailed(
            fmt::format(
                "dataControl.addAnswer recorded nothing: there is no result record (the answer [{}] is lost)",
                fmt::join(answer, ", ")),
            "start the level with its level controller, which begins the record");
        return;
    }
    const bool right = getResult(answer, numOfAnswers);
    saveData->answers.push_back(answer);
    saveData->results.push_back(right);
    const std::size_t n = saveData->answers.size();
    engine::log().infof("> Saved question {}", n);
    engine::log().infof("question {}: [{}] {}", n, fmt::join(answer, ", "), right ? "right" : "wrong");
}

bool dataControl::getResult(const std::vector<std::int32_t>& answers, std::int32_t num) {
    return std::count_if(answers.begin(), answers.end(), [](std::int32_t a) { return a != 0; }) == num;
}
