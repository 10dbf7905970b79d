/*
 * Resolves what can end each step of a timeline into a small directed graph and prints it as text
 * or as Graphviz input. analyse does the thinking for both formats: it gathers the behaviours of a
 * step, turns their ends into edges, and floods the graph from the possible starts. The two
 * writers only format its nodes, so they agree on targets and reachability. Nodes are addressed by
 * step index throughout, which keeps steps of equal name apart.
 */
#include "Graph.h"

#include "StepEnds.h"
#include "Timelines.h"
#include "engine/Behaviour.h"
#include "engine/ClassInfo.h"
#include "engine/Object.h"
#include "timeline/timeLineController.h"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ostream.h>
#include <fmt/ranges.h>
#include <ostream>
#include <set>

namespace play {

namespace {

// One way out of a step, resolved against the timeline.
struct Edge {
    std::string trigger;
    // For Step and Unknown the target is a valid node index. For Stays it is one past the last
    // node and for Leaves it is unused, so neither may be used to index the nodes.
    enum class To { Step, Unknown, Stays, Leaves } to = To::Step;
    int target = 0;   // Step: the step; Unknown: where a run goes instead (the first step)
    std::string name; // the name authored (Unknown), or empty
};

// A node's position in the vector is its step index. An empty edge list means that nothing known
// ends the step; reachable stays false until the flood in analyse gets there.
struct Node {
    std::string name;
    std::vector<std::string> kind;
    std::vector<Edge> edges;
    bool reachable = false;
};

// Appends an object's own behaviours before those of its children, so the classes on the step
// itself come first in the printed kind. The pointers are borrowed from the objects.
void collect(const engine::Object& o, std::vector<const engine::Behaviour*>& out) {
    for (auto& b : o.components()) out.push_back(b.get());
    for (const engine::Object* c : o.children()) collect(*c, out);
}

std::vector<Node> analyse(const Timeline& t) {
    const auto names = t.stepNames();
    const int n = static_cast<int>(names.size());
    // Answers the first step of that name, so a jump to a name borne by two steps resolves to the
    // lower index; -1 means no step bears it.
    auto find = [&](const std::string& name) {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    };
    std::vector<Node> nodes(names.size());
    for (int i = 0; i < n; ++i) {
        Node& node = nodes[i];
        node.name = names[i];
        const engine::Object* step = t.steps[i];
        // A step without an object keeps its name but gets no kind and no edges.
        if (!step) continue;
        std::vector<const engine::Behaviour*> behaviours;
        collect(*step, behaviours);
        std::vector<StepEnd> ends;
        for (const engine::Behaviour* b : behaviours) {
            const engine::ClassInfo& info = b->classInfo();
            const StepClass* entry = stepClass(info.name);
            // Classes on the step's own object are listed whether known or not; below it only
            // those in the StepEnds table are, which keeps the kind short.
            const bool own = &b->gameObject() == step;
            if ((own || entry) && std::find(node.kind.begin(), node.kind.end(), info.name) == node.kind.end())
                node.kind.push_back(info.name);
            if (entry) {
                // A known class may contribute its name without ending the step. The continue
                // below keeps its fields from being scanned as well, which could list the same
                // jump twice.
                if (entry->onSteps)
                    for (auto& e : entry->ends(*b)) ends.push_back(e);
                continue;
            }
            // A class the table does not know yet: its jump fields still show.
            for (const engine::FieldInfo& f : info.fields)
                if (f.options.nameOf && std::string_view(f.options.nameOf) == "step-template") {
                    // show gives strings in double quotes, so "\"Intro\"" is cut down to Intro
                    // before it is compared with step names. An empty value means no jump and
                    // makes no edge.
                    std::string value = f.show(*b);
                    if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
                    if (!value.empty()) ends.push_back({info.name + "." + f.name, value});
                }
        }
        // One set per step: several behaviours with the same trigger and the same outcome yield a
        // single edge, while different triggers to one target stay separate.
        std::set<std::string> seen;
        for (const StepEnd& e : ends) {
            Edge edge;
            edge.trigger = e.trigger;
            if (e.leavesLevel) {
                edge.to = Edge::To::Leaves;
            } else if (e.jumpTo.empty()) {
                // Without a jump the next step follows. Of 5 steps, step 3 leads to step 4, while
                // step 4 has no successor and becomes Stays.
                edge.to = i + 1 < n ? Edge::To::Step : Edge::To::Stays;
                edge.target = i + 1;
            } else if (int target = find(e.jumpTo); target >= 0) {
                edge.target = target;
            } else {
                edge.to = Edge::To::Unknown;
                edge.name = e.jumpTo;
                edge.target = 0; // getSceneId answers 0 for a name no step bears
            }
            const std::string key =
                fmt::format("{}|{}|{}|{}", edge.trigger, static_cast<int>(edge.to), edge.target, edge.name);
            if (seen.insert(key).second) node.edges.push_back(std::move(edge));
        }
    }
    // Reachable from the start: the authored start position, and step 0 (where a logged-in
    // learner and FromStart begin).
    std::vector<int> todo{0};
    const auto* c = t.controller;
    // The authored start counts only in the mode that uses it and only inside 1 to n-1; step 0 is
    // on the list already.
    if (c && c->jumpTo == timeLineController::useStartAtValue && c->startAt > 0 && c->startAt < n)
        todo.push_back(c->startAt);
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        // The visited test ends loops in the timeline, and the range test also covers a timeline
        // with no steps, where the initial 0 is no valid index.
        if (i < 0 || i >= n || nodes[i].reachable) continue;
        nodes[i].reachable = true;
        // Unknown edges are followed as well, since their target is the step a run falls back to.
        // Stays and Leaves lead to no other step.
        for (const Edge& e : nodes[i].edges)
            if (e.to == Edge::To::Step || e.to == Edge::To::Unknown) todo.push_back(e.target);
    }
    return nodes;
}

// No controller, the mode FromStart and a startAt of 0 all read "step 0"; otherwise a startAt of 3
// reads "step 3 (a logged-in learner at step 0)".
std::string startText(const Timeline& t) {
    const auto* c = t.controller;
    if (!c || c->jumpTo == timeLineController::FromStart || c->startAt == 0) return "step 0";
    return fmt::format("step {} (a logged-in learner at step 0)", c->startAt);
}

void writeText(const Timeline& t, std::ostream& out) {
    const auto nodes = analyse(t);
    fmt::print(out, "{}: timeline on {}, {} steps, starts at {}\n", t.scene,
               t.controller ? t.controller->gameObject().name() : "?", nodes.size(), startText(t));
    std::vector<std::string> unreachable;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        fmt::print(out, "{:>3} {} [{}]{}\n", i, node.name, fmt::join(node.kind, ", "),
                   node.reachable ? "" : "  UNREACHABLE");
        if (!node.reachable) unreachable.push_back(node.name);
        if (node.edges.empty()) fmt::print(out, "      never ends: the timeline stays here\n");
        for (const Edge& e : node.edges) {
            switch (e.to) {
            case Edge::To::Step:
                // Indexing is in range here because analyse makes a Step edge only for a found
                // name or an existing next step.
                fmt::print(out, "      {} -> {} {}\n", e.trigger, e.target, nodes[e.target].name);
                break;
            case Edge::To::Unknown:
                fmt::print(out, "      {} -> \"{}\"  UNKNOWN STEP: a run goes to 0 {}\n", e.trigger, e.name,
                           nodes.empty() ? "" : nodes[0].name);
                break;
            case Edge::To::Stays:
                fmt::print(out, "      {} -> stays (the last step)\n", e.trigger);
                break;
            case Edge::To::Leaves:
                fmt::print(out, "      {} -> leaves the level\n", e.trigger);
                break;
            }
        }
    }
    if (!unreachable.empty()) fmt::print(out, "unreachable: {}\n", fmt::join(unreachable, ", "));
}

// Puts a backslash before quotes and backslashes, so say "hi" becomes say \"hi\". The line breaks
// in the labels are written by the format strings outside this function and so stay dot escapes.
std::string dotText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Declares the steps first and then the edges, with ids s0, s1 and so on taken from the index, so
// names may repeat or hold odd characters.
void writeDot(const Timeline& t, std::ostream& out) {
    const auto nodes = analyse(t);
    fmt::print(out,
               "digraph \"{}\" {{\n  rankdir=TB;\n  node [shape=box, fontname=\"DejaVu Sans\"];\n  edge "
               "[fontname=\"DejaVu Sans\"];\n",
               dotText(t.scene));
    // The node for leaving is shared by all steps and is declared once at the end, if some edge
    // used it.
    bool leaves = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& node = nodes[i];
        fmt::print(out, "  s{} [label=\"{} {}\\n{}\"{}];\n", i, i, dotText(node.name),
                   dotText(fmt::format("{}", fmt::join(node.kind, ", "))),
                   node.reachable ? "" : ", style=dashed, color=gray50, fontcolor=gray50");
    }
    for (std::size_t i = 0; i < nodes.size(); ++i)
        for (std::size_t k = 0; k < nodes[i].edges.size(); ++k) {
            const Edge& e = nodes[i].edges[k];
            const std::string label = dotText(e.trigger);
            switch (e.to) {
            case Edge::To::Step:
                fmt::print(out, "  s{} -> s{} [label=\"{}\"];\n", i, e.target, label);
                break;
            case Edge::To::Unknown:
                // Each unknown jump gets a node of its own, named from step and edge number: the
                // first edge of step 2 makes u2_0. Its dotted edge to s0 shows the fallback.
                fmt::print(
                    out,
                    "  u{}_{} [label=\"unknown step\\n{}\", shape=octagon, color=red, fontcolor=red];\n"
                    "  s{} -> u{}_{} [label=\"{}\", color=red];\n  u{}_{} -> s0 [style=dotted, color=red];\n",
                    i, k, dotText(e.name), i, i, k, label, i, k);
                break;
            case Edge::To::Stays:
                break;
            case Edge::To::Leaves:
                leaves = true;
                fmt::print(out, "  s{} -> leave [label=\"{}\"];\n", i, label);
                break;
            }
        }
    if (leaves) fmt::print(out, "  leave [label=\"leaves the level\", shape=ellipse];\n");
    fmt::print(out, "}}\n");
}

} // namespace

// Several timelines in dot format give several digraphs one after another in the same stream; an
// empty list writes nothing.
void writeGraph(const std::vector<Timeline>& timelines, GraphFormat format, std::ostream& out) {
    for (const Timeline& t : timelines) {
        if (format == GraphFormat::Dot)
            writeDot(t, out);
        else
            writeText(t, out);
    }
}

} // namespace play
