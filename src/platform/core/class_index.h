#pragma once
// The class index: every registered component class with its base, the source file that registers
// it, its fields and its methods reached by name, as a markdown page. `grell classes` prints it
// and docs/classes.md is that page.
#include <string>

namespace grell {

class Registry;

std::string ClassIndex(const Registry& registry);

}  // namespace grell
