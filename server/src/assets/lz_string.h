#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvaren::assets {

/// Decodes LZ-String's base64 form, as drawing boards store their compressed scene, into UTF-8.
/// Whitespace in the input (boards break it into lines) is ignored. Nothing for a broken input.
std::optional<std::string> decompress_from_base64(std::string_view input);

}  // namespace tolvaren::assets
