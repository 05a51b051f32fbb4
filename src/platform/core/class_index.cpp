#include "platform/core/class_index.h"

#include <fmt/format.h>

#include "platform/core/registry.h"

namespace grell {

namespace {

std::string Signature(const MethodInfo& m) {
    std::string kinds;
    for (ValueKind kind : m.params) {
        if (!kinds.empty()) kinds += ", ";
        kinds += ValueKindName(kind);
    }
    std::string line = fmt::format("`{}({})`", m.name, kinds);
    std::string marks;
    auto mark = [&marks](std::string_view text) {
        marks += marks.empty() ? " (" : ", ";
        marks += text;
    };
    if (m.returnsRoutine) mark("routine");
    if (m.remote) mark("remote");
    if (m.takesMessageInfo) mark("gets the message info");
    if (!marks.empty()) marks += ")";
    return line + marks;
}

}  // namespace

std::string ClassIndex(const Registry& registry) {
    std::string out =
        "# Component classes\n"
        "\n"
        "Every component class the game registers, sorted by name: its base, the file that registers\n"
        "it, the fields scene data sets and the methods reached by name with their argument kinds (its\n"
        "own; a class also has those of its base).\n"
        "Made by `grell classes --write docs/classes.md` (or `make classes`); do not edit by hand.\n";
    for (const ClassInfo* info : registry.All()) {
        out += fmt::format("\n## {}\n\n", info->name());
        out += fmt::format("- base: {}\n", info->base() ? info->base()->name() : "none");
        out += fmt::format("- file: `{}`\n", info->file());
        if (!info->CanCreate()) out += "- abstract: added only as one of its subclasses\n";
        if (!info->OwnFields().empty()) {
            std::string names;
            for (const FieldInfo& f : info->OwnFields()) names += (names.empty() ? "`" : ", `") + f.name + "`";
            out += "- fields: " + names + "\n";
        }
        if (!info->OwnMethods().empty()) {
            out += "- methods:\n";
            for (const MethodInfo& m : info->OwnMethods()) out += "  - " + Signature(m) + "\n";
        }
    }
    return out;
}

}  // namespace grell
