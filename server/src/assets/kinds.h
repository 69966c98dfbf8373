#pragma once

#include <string>
#include <string_view>

// What kind of attachment a file is, told by its extension (`vault/assets.h` says how it is served).
namespace tolvaren::assets {

enum class Kind { None, Image, Audio, Video, File };

/// By the lower-cased extension of the last segment; notes other than raw boards are `None`.
Kind kind_of(std::string_view name);

/// "png" for image/png … (parameters ignored, any case); "" for other types.
std::string image_extension_for(std::string_view mime_type);

std::string lower_extension(std::string_view name);

}  // namespace tolvaren::assets
