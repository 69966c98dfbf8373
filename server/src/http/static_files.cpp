/*
 * Maps a URL path to a file of the client, with its content type and cache rule. The root gives
 * the index page; other paths are first checked for segments that climb out of the folder, then
 * looked up as regular files. When nothing is found, a last segment without a dot gets the index
 * page too, and one with a dot is reported as not found. No file is opened here: the caller
 * receives a path and must check `found` first.
 */
#include "http/static_files.h"

#include <sys/stat.h>

#include <array>
#include <utility>

namespace tolvaren::http {

namespace {

// stat follows links, so a link to a regular file counts, while a folder or a failed stat does
// not.
bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whole segments are compared: "/a/../b" is refused at its third segment, "..", while "/a..b"
// passes. A NUL is refused because it would cut the path short in c_str().
bool has_unsafe_segment(std::string_view path) {
  if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
    return true;
  std::size_t start = 0;
  // With <=, a path ending in a slash yields one last empty segment; substr at exactly size() is
  // still valid.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    auto segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment == "..")
      return true;
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return false;
}

StaticFile page(const std::string& dist_root) {
  StaticFile file;
  file.file = dist_root + "/index.html";
  file.found = is_regular_file(file.file);
  file.content_type = "text/html; charset=utf-8";
  file.cache_control = "no-cache";
  return file;
}

}  // namespace

std::string content_type_for(std::string_view file_name) {
  // Types carry a parameter on purpose: the HTTP library compresses only bare types, and on
  // loopback compression costs more time than it saves.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "application/javascript; charset=utf-8"},
      {".mjs", "application/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".svg", "image/svg+xml; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json; charset=utf-8"},
  }};
  // The last dot decides and case matters: "a.min.js" is JavaScript, while "A.PNG" gets the
  // fallback type.
  auto dot = file_name.rfind('.');
  if (dot != std::string_view::npos) {
    auto extension = file_name.substr(dot);
    for (auto& [known, type] : kTypes) {
      if (known == extension)
        return std::string(type);
    }
  }
  return "application/octet-stream";
}

StaticFile resolve_static_file(const std::string& dist_root, std::string_view url_path) {
  if (url_path.empty() || url_path == "/" || url_path == "/index.html")
    return page(dist_root);
  if (has_unsafe_segment(url_path))
    return StaticFile{};
  std::string relative(url_path.front() == '/' ? url_path.substr(1) : url_path);
  std::string candidate = dist_root + "/" + relative;
  auto last_slash = relative.rfind('/');
  // `name` points into `relative`, so `relative` must stay unchanged while it is in use; only
  // `candidate` is moved from.
  std::string_view name = last_slash == std::string::npos ? std::string_view(relative)
                                                          : std::string_view(relative).substr(last_slash + 1);
  if (!name.empty() && name.front() != '.' && is_regular_file(candidate)) {
    StaticFile file;
    file.found = true;
    file.file = std::move(candidate);
    file.content_type = content_type_for(name);
    // 31536000 s is 365 days, during which a browser need not ask again, so a file under assets/
    // needs a new name when its content changes.
    file.cache_control = relative.rfind("assets/", 0) == 0 ? "public, max-age=31536000, immutable" : "no-cache";
    return file;
  }
  // If no such files exist, "/notes/today" and "/notes/" get the page, while "/missing.js" is not
  // found, so a missing script is not answered with HTML.
  if (name.find('.') == std::string_view::npos)
    return page(dist_root);
  return StaticFile{};
}

}  // namespace tolvaren::http
