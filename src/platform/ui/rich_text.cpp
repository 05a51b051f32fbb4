/*
 * Turns a string of inline formatting tags into runs of equally styled text, and resolves the
 * colour values those tags carry. Parse walks the input once from left to right with a Parser:
 * tags change the bold and italic counters and the colour and size stacks, and other characters
 * are appended under the style these give at that moment. Strip joins the texts of the same runs,
 * so it agrees with Parse on what counts as a tag.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <utility>

#include "platform/base/text.h"

namespace grell::RichText {
namespace {

struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

constexpr std::array<NamedColor, 23> kNamedColors{{
    {"aqua", 0x00ffff},      {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},   {"grey", 0x808080},   {"gray", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},   {"yellow", 0xffff00},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes the digits after '#'. In the short forms a digit is doubled by multiplying by 17: f80
// gives 15, 8, 0 and so 255, 136, 0. In the long forms two digits make a channel: a5 is 10 * 16 +
// 5 = 165. Without alpha digits the colour is opaque.
std::optional<Color> ParseHex(std::string_view digits) {
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    std::array<int, 8> d{};
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = HexDigit(digits[i]);
        if (d[i] < 0) return std::nullopt;
    }
    const bool shortForm = n <= 4;
    auto channel = [&](int index) {
        int v = shortForm ? d[index] * 17 : d[2 * index] * 16 + d[2 * index + 1];
        return static_cast<float>(v) / 255.0f;
    };
    const bool hasAlpha = n == 4 || n == 8;
    return Color{channel(0), channel(1), channel(2), hasAlpha ? channel(3) : 1.0f};
}

std::string_view Unquote(std::string_view v) {
    // The length test keeps a lone quote character from counting as both ends of a pair.
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

struct Style {
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;
    int size = 0;
};

class Parser {
public:
    explicit Parser(std::string_view markup) : in_(markup) {}

    std::vector<RichRun> Run() {
        while (pos_ < in_.size()) {
            char c = in_[pos_];
            // A rejected tag or entity leaves pos_ alone, so its first character goes out as text
            // and scanning resumes right behind it. In <x<b> the body x<b is unknown, <x becomes
            // text, and <b> then applies.
            if (c == '<' && TryTag()) continue;
            if (c == '&' && TryEntity()) continue;
            Emit(std::string_view(&in_[pos_], 1));
            ++pos_;
        }
        return std::move(runs_);
    }

private:
    Style Current() const {
        Style s;
        s.bold = bold_ > 0;
        s.italic = italic_ > 0;
        // The innermost open tag wins, and closing it brings back the value around it.
        if (!colors_.empty()) s.color = colors_.back();
        if (!sizes_.empty()) s.size = sizes_.back();
        return s;
    }

    // Extends the last run while the style is unchanged, which keeps neighbours distinct. Runs
    // arise from text alone, so <b></b> adds none.
    void Emit(std::string_view text) {
        Style s = Current();
        if (!runs_.empty()) {
            RichRun& last = runs_.back();
            if (last.bold == s.bold && last.italic == s.italic && last.color == s.color && last.size == s.size) {
                last.text += text;
                return;
            }
        }
        runs_.push_back(RichRun{std::string(text), s.bold, s.italic, s.color, s.size});
    }

    // Decodes once: &amp;lt; emits & and moves on to lt;, so it shows as &lt; and does not become
    // <.
    bool TryEntity() {
        static constexpr std::pair<std::string_view, char> kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
        for (const auto& [entity, ch] : kEntities) {
            if (in_.substr(pos_, entity.size()) == entity) {
                Emit(std::string_view(&ch, 1));
                pos_ += entity.size();
                return true;
            }
        }
        return false;
    }

    // A known tag at pos_: applies it and moves past it.
    bool TryTag() {
        std::size_t close = in_.find('>', pos_);
        if (close == std::string_view::npos) return false;
        std::string_view body = in_.substr(pos_ + 1, close - pos_ - 1);
        if (!Apply(body)) return false;
        pos_ = close + 1;
        return true;
    }

    // A false return leaves the counters and stacks as they were, so TryTag can fall back to plain
    // text. The kinds are tracked apart: <b><i>x</b>y</i> is accepted, and y is italic without
    // bold.
    bool Apply(std::string_view body) {
        std::string lower = ToLower(body);
        if (lower == "b") return ++bold_, true;
        if (lower == "i") return ++italic_, true;
        if (lower == "/b") return Close(bold_);
        if (lower == "/i") return Close(italic_);
        if (lower == "/color") return PopBack(colors_);
        if (lower == "/size") return PopBack(sizes_);
        if (StartsWith(lower, "color=")) {
            auto color = ParseColor(body.substr(6));
            if (!color) return false;
            colors_.push_back(*color);
            return true;
        }
        if (StartsWith(lower, "size=")) {
            auto size = TryParseInt(Unquote(body.substr(5)));
            if (!size || *size <= 0) return false;
            sizes_.push_back(*size);
            return true;
        }
        return false;
    }

    static bool Close(int& depth) {
        // Refusing at zero keeps a stray closing tag from cancelling a later opening one.
        if (depth == 0) return false;
        --depth;
        return true;
    }
    template <class T>
    static bool PopBack(std::vector<T>& stack) {
        if (stack.empty()) return false;
        stack.pop_back();
        return true;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    int bold_ = 0;
    int italic_ = 0;
    std::vector<Color> colors_;
    std::vector<int> sizes_;
    std::vector<RichRun> runs_;
};

}  // namespace

std::optional<Color> ParseColor(std::string_view value) {
    // Trimming comes before unquoting, so spaces inside the quotes stay and ' red ' matches no
    // name.
    value = Unquote(Trim(value));
    if (value.empty()) return std::nullopt;
    if (value.front() == '#') return ParseHex(value.substr(1));
    std::string lower = ToLower(value);
    for (const auto& named : kNamedColors) {
        if (named.name == lower) {
            // Cuts one channel out of the packed value: orange, 0xffa500, gives 255, 165 and 0.
            auto byte = [&](int shift) { return static_cast<float>((named.rgb >> shift) & 0xff) / 255.0f; };
            return Color{byte(16), byte(8), byte(0), 1.0f};
        }
    }
    return std::nullopt;
}

std::vector<RichRun> Parse(std::string_view markup) {
    return Parser(markup).Run();
}

std::string Strip(std::string_view markup) {
    std::string out;
    for (const auto& run : Parse(markup)) out += run.text;
    return out;
}

// '>' needs no escape, since the parser looks for one only after a '<'. a<b becomes a&lt;b, which
// Parse turns back into a<b.
std::string Escape(std::string_view plain) {
    std::string out;
    out.reserve(plain.size());
    for (char c : plain) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

}  // namespace grell::RichText
