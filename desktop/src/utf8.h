#pragma once

#include <string>
#include <string_view>

namespace tolvaren {

/// Decodes bytes as UTF-8, replacing every invalid sequence by U+FFFD (one replacement per
/// maximal invalid subpart, the WHATWG rule).
std::string decode_utf8_lossy(std::string_view bytes);

/// Removes Unicode white space from the end (or both ends) of valid UTF-8 text.
std::string_view trim_end_whitespace(std::string_view text);
std::string_view trim_whitespace(std::string_view text);

}  // namespace tolvaren
