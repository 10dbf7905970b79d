#pragma once
// `play --graph`: a level's timelines as graphs. Each step with its kind (the behaviour classes
// on its template and the question kinds below it) and what ends it (StepEnds.h), every jump
// by name to its target, the steps no way through the timeline reaches from its start, and the
// jumps to names that no step bears (a run goes to the first step instead). Text for reading,
// or Graphviz's dot language for drawing.
#include <iosfwd>
#include <string>
#include <vector>

namespace play {

struct Timeline;

enum class GraphFormat { Text, Dot };

// Writes every timeline of `timelines` in `format`.
void writeGraph(const std::vector<Timeline>& timelines, GraphFormat format, std::ostream& out);

} // namespace play
