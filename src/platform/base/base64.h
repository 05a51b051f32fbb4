#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' end fill, no line breaks): the text form in which binary
// records live in the settings store.
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace grell {

std::string Base64Encode(std::string_view bytes);

// The bytes of a Base64 text. A text whose length is not a multiple of 4, that holds a character
// outside the alphabet (line breaks and blanks included) or has end fill anywhere but in its last
// two places is refused with an error naming what is wrong; the empty text gives no bytes.
Result<std::string> Base64Decode(std::string_view text);

}  // namespace grell
