#include "assets/kinds.h"

#include <array>
#include <utility>

#include "trash/file_tree.h"

namespace tolvaren::assets {

namespace {

struct ExtensionInfo {
  std::string_view extension;
  Kind kind;
  std::string_view content_type;
};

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
    ExtensionInfo{"canvas", Kind::File, "application/json; charset=utf-8"},
    ExtensionInfo{"excalidraw", Kind::File, "application/json; charset=utf-8"},
    ExtensionInfo{"json", Kind::File, "application/json; charset=utf-8"},
    ExtensionInfo{"csv", Kind::File, "text/csv; charset=utf-8"},
    ExtensionInfo{"txt", Kind::File, "text/plain; charset=utf-8"},
};

// Served but never an attachment kind of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kOtherTypes = {{
    {"md", "text/markdown; charset=utf-8"},
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"xhtml", "application/xhtml+xml"},
    {"xml", "application/xml"},
}};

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

std::string content_type_of(std::string_view name) {
  if (auto* info = find(name))
    return std::string(info->content_type);
  std::string extension = lower_extension(name);
  for (auto& [other, type] : kOtherTypes) {
    if (other == extension)
      return std::string(type);
  }
  return "application/octet-stream";
}

bool is_active_type(std::string_view name) {
  std::string extension = lower_extension(name);
  return extension == "svg" || extension == "html" || extension == "htm" || extension == "xhtml" || extension == "xml";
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
