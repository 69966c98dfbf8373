#pragma once

#include <string>
#include <string_view>

// The client's files: hashed assets are cached for good, the page never.
namespace tolvaren::http {

struct StaticFile {
  bool found = false;
  std::string file;  // Absolute path inside the client's folder.
  std::string content_type;
  std::string cache_control;
};

/// Maps a decoded URL path to a file of `dist_root`. A path without an extension that names no
/// file is a client route and gets the page. `..` and NUL never resolve.
StaticFile resolve_static_file(const std::string& dist_root, std::string_view url_path);

std::string content_type_for(std::string_view file_name);

}  // namespace tolvaren::http
