#pragma once

// The built-in asset table: the client build, each file compressed with Brotli and linked into
// the executable, keyed by its absolute path ("/index.html", "/assets/…").

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "../result.h"

namespace tolvaren::shell {

struct AssetEntry {
  const char* path;
  std::size_t offset;  // into the blob
  std::size_t compressed_size;
  std::size_t size;
};

class AssetTable {
 public:
  AssetTable(const AssetEntry* entries, std::size_t count, const unsigned char* blob);

  /// The table linked into this executable.
  static const AssetTable& builtin();

  std::size_t size() const { return m_entries.size(); }
  bool contains(std::string_view path) const { return m_entries.contains(path); }
  /// The decompressed file at `path`.
  Result<std::string> read(std::string_view path) const;
  /// The media type to serve `path` with.
  static std::string_view media_type(std::string_view path);

 private:
  std::map<std::string_view, const AssetEntry*, std::less<>> m_entries;
  const unsigned char* m_blob;
};

}  // namespace tolvaren::shell
