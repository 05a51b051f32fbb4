/*
 * Compiles patterns with RE2 after writing the shorthand classes out as Unicode properties.
 * Compile() runs the rewrite and then RE2, and a failure of either comes back as an Error naming
 * the pattern as the caller wrote it. A Regex is therefore built only around a usable RE2 object,
 * which both match methods use unchecked. Moving from a Regex takes that object away, so it must
 * not be matched with until it is assigned again.
 */
#include "platform/base/regex.h"

#include <re2/re2.h>

namespace grell {
namespace {

// Kept without brackets, so the same text can join a class that is already open or be wrapped in
// one of its own.
constexpr std::string_view kWordInside = "\\p{L}\\p{Mn}\\p{Nd}\\p{Pc}";
constexpr std::string_view kDigitInside = "\\p{Nd}";

}  // namespace

Result<std::string> ToUnicodeClasses(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 32);
    bool inBrackets = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // An escape is consumed as a pair. An escaped backslash before "w" thus leaves a plain
        // "w", and "\[" opens no class. A lone backslash at the end is copied for RE2 to judge.
        if (c == '\\' && i + 1 < pattern.size()) {
            const char next = pattern[++i];
            switch (next) {
                case 'w':
                    // Inside a class only the members are added: "[\w-]" becomes
                    // "[\p{L}\p{Mn}\p{Nd}\p{Pc}-]".
                    if (inBrackets) {
                        out += kWordInside;
                    } else {
                        out += '[';
                        out += kWordInside;
                        out += ']';
                    }
                    break;
                case 'd': out += kDigitInside; break;
                case 'W':
                case 'D':
                    if (inBrackets) {
                        return Error{std::string("\\") + next + " inside brackets is not supported"};
                    }
                    out += "[^";
                    out += next == 'W' ? kWordInside : kDigitInside;
                    out += ']';
                    break;
                default:
                    out += '\\';
                    out += next;
                    break;
            }
            continue;
        }
        if (!inBrackets && c == '[') {
            inBrackets = true;
            out += c;
            // A "]" right after "[" or "[^" is a member, not the end.
            if (i + 1 < pattern.size() && pattern[i + 1] == '^') out += pattern[++i];
            // Otherwise "[]\w]" would count as closed at its first "]", and \w would add a nested
            // pair of brackets.
            if (i + 1 < pattern.size() && pattern[i + 1] == ']') out += pattern[++i];
            continue;
        }
        if (inBrackets && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {
            // A named class such as [:alpha:] inside brackets.
            const std::size_t end = pattern.find(":]", i + 2);
            if (end != std::string_view::npos) {
                // Copied whole, because its own "]" would otherwise end the outer class early, as
                // in "[[:alpha:]\d]".
                out.append(pattern.substr(i, end + 2 - i));
                // Stops on the closing "]"; the loop's increment then steps past it.
                i = end + 1;
                continue;
            }
        }
        if (inBrackets && c == ']') inBrackets = false;
        out += c;
    }
    return out;
}

struct Regex::Compiled {
    explicit Compiled(const std::string& pattern) : re(pattern, Options()) {}
    static RE2::Options Options() {
        RE2::Options options;
        options.set_encoding(RE2::Options::EncodingUTF8);
        // The caller gets the reason through Compile()'s Error, so RE2 need not log it too.
        options.set_log_errors(false);
        return options;
    }
    RE2 re;
};

Result<Regex> Regex::Compile(std::string_view pattern) {
    Result<std::string> unicode = ToUnicodeClasses(pattern);
    if (!unicode) return Error{"pattern " + std::string(pattern) + ": " + unicode.error()};
    auto compiled = std::make_unique<Compiled>(unicode.value());
    // RE2 reports a bad pattern through ok() and does not throw, so this test has to come before
    // the object is handed out.
    if (!compiled->re.ok()) return Error{"pattern " + std::string(pattern) + ": " + compiled->re.error()};
    return Regex(std::string(pattern), std::move(compiled));
}

Regex::Regex(std::string pattern, std::unique_ptr<Compiled> compiled)
    : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// Compiled type.
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

bool Regex::FullMatch(std::string_view text) const {
    return RE2::FullMatch(re2::StringPiece(text.data(), text.size()), compiled_->re);
}

bool Regex::PartialMatch(std::string_view text) const {
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), compiled_->re);
}

}  // namespace grell
