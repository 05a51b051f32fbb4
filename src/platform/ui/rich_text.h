#pragma once
// Rich-text markup of interface texts: <b>..</b>, <i>..</i>, <size=N>..</size> and
// <color=C>..</color>, where C is a colour name, #RGB, #RGBA, #RRGGBB or #RRGGBBAA, optionally in
// single or double quotes (<color='red'>). A tag that is not one of these, or a closing tag with
// nothing open, is plain text. "&lt;", "&gt;" and "&amp;" stand for <, > and &.
//
// Text from outside (player names, chat lines, log messages) goes through Escape before it is
// put into markup, so that it shows as typed and cannot change the formatting around it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace grell {

struct RichRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;  // none: the text's own colour
    int size = 0;                // 0: the text's own font size

    friend bool operator==(const RichRun&, const RichRun&) = default;
};

namespace RichText {

// The runs of equal style, in order; neighbouring runs always differ in style.
std::vector<RichRun> Parse(std::string_view markup);
// The text as shown, without tags.
std::string Strip(std::string_view markup);
// Plain text made safe to insert into markup.
std::string Escape(std::string_view plain);
// A colour value of the <color> tag; none when it is not one.
std::optional<Color> ParseColor(std::string_view value);

}  // namespace RichText
}  // namespace grell
