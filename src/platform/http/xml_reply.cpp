/*
 * Parses a service reply with pugixml and collects the text under its "string" element.
 * ReadXmlStringPayload parses the body and finds the element, then AppendInnerText walks that
 * subtree.
 */
#include "platform/http/xml_reply.h"

#include <pugixml.hpp>

#include <fmt/format.h>

namespace grell {
namespace {

// Each level of the recursion appends to the same string, so text before, inside and after a
// nested element comes out in reading order.
void AppendInnerText(const pugi::xml_node& node, std::string& text) {
    for (const pugi::xml_node& child : node.children()) {
        switch (child.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata: text += child.value(); break;
            case pugi::node_element: AppendInnerText(child, text); break;
            default: break;  // comments, processing instructions
        }
    }
}

}  // namespace

Result<std::string> ReadXmlStringPayload(std::string_view body) {
    if (body.empty()) return std::string();
    pugi::xml_document document;
    // Blank text is text: "<string> </string>" carries a blank.
    const unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result parsed = document.load_buffer(body.data(), body.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        return Error{fmt::format("the reply is not XML: {} at offset {}", parsed.description(), parsed.offset)};
    }
    if (!document.document_element()) return Error{"the reply is not XML: it has no element"};
    // The search goes depth first with a parent before its children, so an outer match wins over
    // one nested in it.
    const pugi::xml_node found = document.find_node([](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && std::string_view(node.name()) == "string";
    });
    if (!found) return Error{"the reply has no \"string\" element"};
    std::string text;
    AppendInnerText(found, text);
    return text;
}

}  // namespace grell
