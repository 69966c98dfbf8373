/*
 * Looks up files built into the executable and decompresses them on request. The table indexes
 * entries by path without copying them, so the entry array and blob must outlive it. read decodes
 * afresh on each call, and media_type works from the path alone.
 */
#include "assets.h"

#include <brotli/decode.h>

namespace tolvaren::shell {

AssetTable::AssetTable(const AssetEntry* entries, std::size_t count, const unsigned char* blob) : m_blob(blob) {
  // emplace keeps the first entry when a path repeats.
  for (std::size_t idx = 0; idx < count; ++idx)
    m_entries.emplace(entries[idx].path, &entries[idx]);
}

Result<std::string> AssetTable::read(std::string_view path) const {
  auto found = m_entries.find(path);
  if (found == m_entries.end())
    return Error::with_detail("no built-in asset " + std::string(path));
  const AssetEntry& entry = *found->second;
  std::string data(entry.size, '\0');
  // Passed in as the buffer's capacity and handed back as the decoded length, so a short result is
  // caught too.
  std::size_t size = entry.size;
  auto status = BrotliDecoderDecompress(entry.compressed_size, m_blob + entry.offset, &size,
                                        reinterpret_cast<uint8_t*>(data.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || size != entry.size)
    return Error::with_detail("built-in asset " + std::string(path) + " is damaged");
  return data;
}

std::string_view AssetTable::media_type(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view media_type;
  };
  static constexpr Type kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"},  {".css", "text/css"},
      {".json", "application/json"}, {".svg", "image/svg+xml"},  {".png", "image/png"},        {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},      {".woff2", "font/woff2"},   {".woff", "font/woff"},       {".ttf", "font/ttf"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},     {".map", "application/json"},
  };
  for (const auto& type : kTypes) {
    // The dot is part of the suffix, so "a.mjs" does not match ".js".
    if (path.ends_with(type.extension))
      return type.media_type;
  }
  return "application/octet-stream";
}

}  // namespace tolvaren::shell
