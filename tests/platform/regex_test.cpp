// Regular expressions with Unicode word classes, pinned by the menu's e-mail check.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/regex.h"

namespace grell {
namespace {

// The menu's e-mail check.
constexpr std::string_view kEmailPattern =
    R"(^(([\w-]+\.)+[\w-]+|([a-zA-Z]{1}|[\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.)"
    R"(([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.)"
    R"(([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|([a-zA-Z]+[\w-]+\.)+[a-zA-Z]{2,4})$)";

TEST(RegexTest, EmailCheckWithUnicodeWordCharacters) {
    Result<Regex> email = Regex::Compile(kEmailPattern);
    ASSERT_TRUE(email) << email.error();
    const std::pair<std::string, bool> cases[] = {
        {"player@example.com", true},
        {"first.last@mail.example.org", true},  // dots in the local part
        {"a@example.com", true},                // one letter
        {"ab-c_d@ex-ample.info", true},
        {"x1@192.168.0.1", true},  // four octets
        {"x1@255.250.199.9", true},
        {"x1@256.1.1.1", false},
        {"player@localhost", false},      // no dot in the domain
        {"player@example.comme", false},  // five letters at the end
        {"player@b.com", false},          // a one-character label
        {"@example.com", false},          // nothing before the at sign
        {"", false},                      // no text
        {"player@@example.com", false},
        {"Player@Example.COM", true},
        {"player@example.com\n", false},  // a line break is text, not the end
        // Unicode word characters, wherever the pattern says \w.
        {"đorđe@example.com", true},
        {"ž@example.com", false},  // a single letter must be A-Z or a-z
        {"z@example.com", true},
        {"日本@example.com", true},
        {"\u0663\u0663@example.com", true},  // Arabic-Indic digits are decimal digits
        {"user@exämple.com", true},          // \w after the label's first letter
        {"user@ämple.com", false},           // a label starts with A-Z or a-z
        {"user@example.cöm", false},
        {"us er@example.com", false},
    };
    for (const auto& [text, matches] : cases) EXPECT_EQ(email.value().FullMatch(text), matches) << text;
}

TEST(RegexTest, ClassesAreWrittenOutAndBadPatternsAreErrors) {
    EXPECT_EQ(ToUnicodeClasses(R"(\w+\d[\w-]\W\.)").value(),
              R"([\p{L}\p{Mn}\p{Nd}\p{Pc}]+\p{Nd}[\p{L}\p{Mn}\p{Nd}\p{Pc}-][^\p{L}\p{Mn}\p{Nd}\p{Pc}]\.)");
    EXPECT_EQ(ToUnicodeClasses(R"([]\w][^]x][[:alpha:]\w])").value(),
              R"([]\p{L}\p{Mn}\p{Nd}\p{Pc}][^]x][[:alpha:]\p{L}\p{Mn}\p{Nd}\p{Pc}])");
    EXPECT_FALSE(Regex::Compile(R"([\W])"));
    Result<Regex> unclosed = Regex::Compile("(a");
    ASSERT_FALSE(unclosed);
    EXPECT_NE(unclosed.error().find("(a"), std::string::npos);

    Result<Regex> word = Regex::Compile(R"(\w+)");
    ASSERT_TRUE(word);
    EXPECT_TRUE(word.value().FullMatch("Ünïcödé_9"));
    EXPECT_FALSE(word.value().FullMatch("a b"));
    EXPECT_TRUE(word.value().PartialMatch("a b"));
    EXPECT_FALSE(word.value().FullMatch("\xC3"));  // a broken UTF-8 byte is no letter
}

}  // namespace
}  // namespace grell
