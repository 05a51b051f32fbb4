#pragma once
// Regular expressions over UTF-8 text, on RE2 (linear time: no pattern or text can make a match
// run away). The word and digit classes are Unicode ones, as the game's patterns expect:
//   \w  a letter, a combining mark, a decimal digit or a connector ("_"), in any script
//   \d  a decimal digit in any script
//   \W, \D their complements (outside brackets only)
// Everything else is RE2's syntax. Matching is case-sensitive unless the pattern says otherwise.
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace grell {

class Regex {
public:
    // The compiled pattern, or why it does not compile.
    static Result<Regex> Compile(std::string_view pattern);

    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

    // Whether the whole text matches (anchored at both ends; a trailing line break is text).
    bool FullMatch(std::string_view text) const;
    // Whether some part of the text matches.
    bool PartialMatch(std::string_view text) const;

    const std::string& pattern() const { return pattern_; }

private:
    struct Compiled;
    Regex(std::string pattern, std::unique_ptr<Compiled> compiled);
    std::string pattern_;
    std::unique_ptr<Compiled> compiled_;
};

// The pattern with the Unicode classes above written out in RE2's \p{..} form. An error when it
// uses \W or \D inside brackets (RE2 has no form for "not a letter and not a digit" there).
Result<std::string> ToUnicodeClasses(std::string_view pattern);

}  // namespace grell
