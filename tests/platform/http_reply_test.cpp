// Query escaping, the address the log shows, and the payload of XML replies.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/http/url.h"
#include "platform/http/xml_reply.h"

namespace grell {
namespace {

TEST(UrlTest, QueryValuesArePercentEncodedOutsideTheUnreservedSet) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"&", "%26"},
        {"=", "%3D"},
        {"#", "%23"},
        {"+", "%2B"},
        {"@", "%40"},
        {"%", "%25"},
        {"/?", "%2F%3F"},
        {"é", "%C3%A9"},
        {"ž", "%C5%BE"},
        {"日", "%E6%97%A5"},
        {"{\"nickname\":\"a&b=c\"}", "%7B%22nickname%22%3A%22a%26b%3Dc%22%7D"},
    };
    for (const auto& [value, escaped] : cases) EXPECT_EQ(EscapeQueryValue(value), escaped) << value;
}

TEST(UrlTest, TheLogNameIsHostAndPathOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://ws.example.org:11148/Service/UserService/Login?ht=%7B%22email%22%3A%22a%40b.com%22%7D",
         "ws.example.org/Service/UserService/Login"},
        {"https://user:secret@ws.example.org/a/b?x=1#frag", "ws.example.org/a/b"},
        {"http://ws.example.org", "ws.example.org/"},
        {"HTTP://WS.example.org/Up", "WS.example.org/Up"},
        {"ftp://ws.example.org/file", "(unreadable address)"},
        {"ws.example.org/no-scheme", "(unreadable address)"},
        {"", "(unreadable address)"},
    };
    for (const auto& [url, name] : cases) EXPECT_EQ(UrlLogName(url), name) << url;
}

TEST(XmlReplyTest, ThePayloadIsTheInnerTextOfTheFirstStringElement) {
    struct Case {
        const char* what;
        std::string body;
        std::optional<std::string> payload;  // none: an error
    };
    const Case cases[] = {
        {"plain", R"(<?xml version="1.0" encoding="utf-8"?><string>3/15/2024 2:05:09 PM</string>)",
         "3/15/2024 2:05:09 PM"},
        {"default namespace", R"(<string xmlns="http://example.org/service">42</string>)", "42"},
        {"entities", "<string>[{&quot;Nick&quot;:&quot;a&quot;}] &amp; &lt;x&gt; &#233;&#x65E5;</string>",
         "[{\"Nick\":\"a\"}] & <x> é日"},
        {"CDATA", R"(<string><![CDATA[[{"Nick":"a<b","Score":10}]]]></string>)", R"([{"Nick":"a<b","Score":10}])"},
        {"nested", "<reply><other>x</other><string>a<b>c</b><!-- note -->d</string><string>2nd</string></reply>",
         "acd"},
        {"document order", "<a><b><string>deep</string></b><string>shallow</string></a>", "deep"},
        {"empty element", "<string/>", ""},
        {"blank text", "<string> </string>", " "},
        {"empty body", "", ""},
        {"entity declarations are not expanded", R"(<!DOCTYPE string [<!ENTITY e "boom">]><string>&e;</string>)",
         "&e;"},
        {"no string element", "<reply>1</reply>", std::nullopt},
        {"a prefix is another name", R"(<s:string xmlns:s="http://example.org/s">1</s:string>)", std::nullopt},
        {"malformed", "<string>unclosed", std::nullopt},
        {"mismatched", "<string><b></string></b>", std::nullopt},
        {"plain text", "OK", std::nullopt},
        {"JSON", R"({"Nick":"a"})", std::nullopt},
        {"blank body", "  \n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result<std::string> payload = ReadXmlStringPayload(c.body);
        ASSERT_EQ(payload.ok(), c.payload.has_value()) << payload.error();
        if (c.payload) {
            EXPECT_EQ(payload.value(), *c.payload);
        } else {
            EXPECT_FALSE(payload.error().empty());
        }
    }
}

}  // namespace
}  // namespace grell
