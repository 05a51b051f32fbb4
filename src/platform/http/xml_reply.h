#pragma once
// Reading the XML replies of the game's web services.
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace grell {

// The payload of a reply: the inner text of the first element whose qualified name is "string",
// in document order (all text below it joined, entities and CDATA sections decoded; a default
// namespace on it does not matter, a prefix does). An empty body is an empty payload without
// parsing. A body that is not XML, or has no such element, is an error, never an empty text.
// Entity declarations are not expanded (only the five predefined entities and character
// references), so a reply cannot make the reader grow text without bound.
Result<std::string> ReadXmlStringPayload(std::string_view body);

}  // namespace grell
