#pragma once

#include <string>
#include <string_view>

// What kind of attachment a file is and how it is served, both told by its extension.
namespace tolvaren::assets {

enum class Kind { None, Image, Audio, Video, File };

/// By the lower-cased extension of the last segment; notes other than raw boards are `None`.
Kind kind_of(std::string_view name);

/// The content type a file is served with ("application/octet-stream" for unknown extensions).
std::string content_type_of(std::string_view path);

/// True for types a browser would run as a page (SVG, HTML): they are served sandboxed.
bool is_active_content(std::string_view path);

/// "png" for image/png … (parameters ignored, any case); "" for other types.
std::string image_extension_for(std::string_view mime_type);

}  // namespace tolvaren::assets
