/*
 * Ties file extensions to attachment kinds and content types through one constant table. Lookups
 * by file name go through a shared linear search that takes the extension in lower case, while the
 * lookup from media type to extension walks the same rows the other way. The test for active
 * content has its own list, so a new extension that browsers render has to be added there as well
 * as in the table.
 */
#include "assets/kinds.h"

#include <array>

#include "vault/paths.h"

namespace tolvaren::assets {

namespace {

// `extension` is stored in lower case and without the dot, because `find` compares it exactly. The
// views point at string literals, so they stay valid for the whole run.
struct ExtensionInfo {
  std::string_view extension;
  Kind kind;
  std::string_view content_type;  // "" serves as application/octet-stream.
};

// Notes and pages (`md`, `html`) are served but are no attachments.
constexpr std::array kExtensions = {
    ExtensionInfo{"png", Kind::Image, "image/png"},
    ExtensionInfo{"jpg", Kind::Image, "image/jpeg"},
    ExtensionInfo{"jpeg", Kind::Image, "image/jpeg"},
    ExtensionInfo{"gif", Kind::Image, "image/gif"},
    ExtensionInfo{"webp", Kind::Image, "image/webp"},
    ExtensionInfo{"avif", Kind::Image, "image/avif"},
    ExtensionInfo{"svg", Kind::Image, "image/svg+xml"},
    ExtensionInfo{"bmp", Kind::Image, "image/bmp"},
    ExtensionInfo{"ico", Kind::Image, "image/x-icon"},
    ExtensionInfo{"mp3", Kind::Audio, "audio/mpeg"},
    ExtensionInfo{"wav", Kind::Audio, "audio/wav"},
    ExtensionInfo{"ogg", Kind::Audio, "audio/ogg"},
    ExtensionInfo{"m4a", Kind::Audio, "audio/mp4"},
    ExtensionInfo{"flac", Kind::Audio, "audio/flac"},
    ExtensionInfo{"aac", Kind::Audio, "audio/aac"},
    ExtensionInfo{"mp4", Kind::Video, "video/mp4"},
    ExtensionInfo{"webm", Kind::Video, "video/webm"},
    ExtensionInfo{"mov", Kind::Video, "video/quicktime"},
    ExtensionInfo{"ogv", Kind::Video, "video/ogg"},
    ExtensionInfo{"pdf", Kind::File, "application/pdf"},
    ExtensionInfo{"doc", Kind::File, "application/msword"},
    ExtensionInfo{"docx", Kind::File, "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    ExtensionInfo{"xls", Kind::File, "application/vnd.ms-excel"},
    ExtensionInfo{"xlsx", Kind::File, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    ExtensionInfo{"ppt", Kind::File, "application/vnd.ms-powerpoint"},
    ExtensionInfo{"pptx", Kind::File, "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    ExtensionInfo{"zip", Kind::File, "application/zip"},
    ExtensionInfo{"gz", Kind::File, "application/gzip"},
    ExtensionInfo{"tar", Kind::File, "application/x-tar"},
    ExtensionInfo{"7z", Kind::File, "application/x-7z-compressed"},
    ExtensionInfo{"canvas", Kind::File, ""},
    ExtensionInfo{"excalidraw", Kind::File, "application/json; charset=utf-8"},
    ExtensionInfo{"json", Kind::File, "application/json; charset=utf-8"},
    ExtensionInfo{"csv", Kind::File, "text/csv; charset=utf-8"},
    ExtensionInfo{"txt", Kind::File, "text/plain; charset=utf-8"},
    ExtensionInfo{"md", Kind::None, "text/markdown; charset=utf-8"},
    ExtensionInfo{"html", Kind::None, "text/html; charset=utf-8"},
    ExtensionInfo{"htm", Kind::None, "text/html; charset=utf-8"},
};

// The returned pointer leads into the constant table, so callers may keep it; it is null when no
// row has the extension. The first matching row wins.
const ExtensionInfo* find(std::string_view name) {
  std::string extension = vault::lower_extension(name);
  for (auto& info : kExtensions) {
    if (info.extension == extension)
      return &info;
  }
  return nullptr;
}

}  // namespace

// `None` covers two cases that callers can't tell apart: an extension without a row, and a row
// such as `md` that is marked `None` itself.
Kind kind_of(std::string_view name) {
  auto* info = find(name);
  return info ? info->kind : Kind::None;
}

std::string content_type_of(std::string_view path) {
  auto* info = find(path);
  return info && !info->content_type.empty() ? std::string(info->content_type) : "application/octet-stream";
}

// Independent of the table: `xhtml` and `xml` count as active although they have no row there.
bool is_active_content(std::string_view path) {
  auto extension = vault::lower_extension(path);
  return extension == "svg" || extension == "html" || extension == "htm" || extension == "xhtml" || extension == "xml";
}

std::string image_extension_for(std::string_view mime_type) {
  // Without a `;`, `find` gives `npos` and the whole text is kept. Example: `image/PNG ; q=1` is
  // cut to `image/PNG `, trimmed to `image/PNG`, lowered to `image/png` and answered with `png`.
  std::string type(mime_type.substr(0, mime_type.find(';')));
  while (!type.empty() && type.back() == ' ')
    type.pop_back();
  for (auto& c : type) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  // Row order decides the answer here. The kind is tested too, so `application/pdf` gives ""
  // although a row has that type.
  for (auto& info : kExtensions) {
    // The first extension of an image type is its usual one (jpg before jpeg).
    if (info.kind == Kind::Image && info.content_type == type)
      return std::string(info.extension);
  }
  return {};
}

}  // namespace tolvaren::assets
