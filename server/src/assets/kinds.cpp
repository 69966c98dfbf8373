#include "assets/kinds.h"

#include <array>
#include <utility>

#include "trash/file_tree.h"

namespace tolvaren::assets {

namespace {

struct ExtensionInfo {
  std::string_view extension;
  Kind kind;
};

constexpr std::array kExtensions = {
    ExtensionInfo{"png", Kind::Image},
    ExtensionInfo{"jpg", Kind::Image},
    ExtensionInfo{"jpeg", Kind::Image},
    ExtensionInfo{"gif", Kind::Image},
    ExtensionInfo{"webp", Kind::Image},
    ExtensionInfo{"avif", Kind::Image},
    ExtensionInfo{"svg", Kind::Image},
    ExtensionInfo{"bmp", Kind::Image},
    ExtensionInfo{"ico", Kind::Image},
    ExtensionInfo{"mp3", Kind::Audio},
    ExtensionInfo{"wav", Kind::Audio},
    ExtensionInfo{"ogg", Kind::Audio},
    ExtensionInfo{"m4a", Kind::Audio},
    ExtensionInfo{"flac", Kind::Audio},
    ExtensionInfo{"aac", Kind::Audio},
    ExtensionInfo{"mp4", Kind::Video},
    ExtensionInfo{"webm", Kind::Video},
    ExtensionInfo{"mov", Kind::Video},
    ExtensionInfo{"ogv", Kind::Video},
    ExtensionInfo{"pdf", Kind::File},
    ExtensionInfo{"doc", Kind::File},
    ExtensionInfo{"docx", Kind::File},
    ExtensionInfo{"xls", Kind::File},
    ExtensionInfo{"xlsx", Kind::File},
    ExtensionInfo{"ppt", Kind::File},
    ExtensionInfo{"pptx", Kind::File},
    ExtensionInfo{"zip", Kind::File},
    ExtensionInfo{"gz", Kind::File},
    ExtensionInfo{"tar", Kind::File},
    ExtensionInfo{"7z", Kind::File},
    ExtensionInfo{"canvas", Kind::File},
    ExtensionInfo{"excalidraw", Kind::File},
    ExtensionInfo{"json", Kind::File},
    ExtensionInfo{"csv", Kind::File},
    ExtensionInfo{"txt", Kind::File},
};

const ExtensionInfo* find(std::string_view name) {
  std::string extension = lower_extension(name);
  for (auto& info : kExtensions) {
    if (info.extension == extension)
      return &info;
  }
  return nullptr;
}

}  // namespace

std::string lower_extension(std::string_view name) {
  name = trash::last_segment(name);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return {};
  std::string extension(name.substr(dot + 1));
  for (auto& c : extension) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

Kind kind_of(std::string_view name) {
  auto* info = find(name);
  return info ? info->kind : Kind::None;
}

std::string image_extension_for(std::string_view mime_type) {
  std::string type(mime_type.substr(0, mime_type.find(';')));
  while (!type.empty() && type.back() == ' ')
    type.pop_back();
  for (auto& c : type) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kImages = {{
      {"image/png", "png"},
      {"image/jpeg", "jpg"},
      {"image/gif", "gif"},
      {"image/webp", "webp"},
      {"image/avif", "avif"},
      {"image/svg+xml", "svg"},
      {"image/bmp", "bmp"},
      {"image/x-icon", "ico"},
  }};
  for (auto& [mime, extension] : kImages) {
    if (mime == type)
      return std::string(extension);
  }
  return {};
}

}  // namespace tolvaren::assets
