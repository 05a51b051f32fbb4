#pragma once
// A plain rectangle of floats: a position and a size. Who uses it says which corner the position
// is and in what units (the immediate-mode GUI: top-left corner in screen pixels; camera
// viewports: bottom-left corner in fractions of the screen).
#include "platform/base/math.h"

namespace grell {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace grell
