/*
 * Puts uploaded files into the vault and renames attachments there. Names, folders and data are
 * checked first; only then does a callback passed to `vault.rearrange` look for a free name,
 * record the touched paths and change the disk. An error inside the callback leaves the function
 * through `TRY`, so `asset-changed` is published only after the change has succeeded.
 */
#include "assets/store.h"

#include <sys/stat.h>

#include <cerrno>

#include "assets/kinds.h"
#include "common/percent.h"
#include "common/text.h"
#include "trash/file_tree.h"
#include "vault/assets.h"
#include "vault/atomic_write.h"
#include "vault/paths.h"

namespace tolvaren::assets {

using common::Error;
using common::ErrorCode;
using common::Result;

namespace {

// Accepts the standard alphabet and the URL form with `-` and `_`. The -1 lets the caller refuse
// any other character.
int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+' || c == '-')
    return 62;
  if (c == '/' || c == '_')
    return 63;
  return -1;
}

// The message is the same for each malformed URL; only the detail tells the cases apart.
Error bad_data_url(std::string detail) { return Error{ErrorCode::BadRequest, std::string(text::kAssetDataUrl), std::move(detail)}; }

// The marker has to end the header, in any case: `image/png;BASE64` passes, `image/png;base64;x=1`
// does not.
bool ends_with_base64_marker(std::string_view header) {
  constexpr std::string_view kMarker = ";base64";
  if (header.size() < kMarker.size())
    return false;
  auto tail = header.substr(header.size() - kMarker.size());
  for (std::size_t char_idx = 0; char_idx < kMarker.size(); ++char_idx) {
    char c = tail[char_idx];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kMarker[char_idx])
      return false;
  }
  return true;
}

// `lstat` doesn't follow links, so a symbolic link whose target is gone still counts as a taken
// name.
bool exists(const std::string& absolute) {
  struct stat info {};
  return ::lstat(absolute.c_str(), &info) == 0;
}

// "{stem} 2{ext}", "{stem} 3{ext}"… within one folder.
std::string free_file_name(const std::string& root, const std::string& path) {
  // With `a.png` and `a 2.png` taken, the loop returns `a 3.png`. Both callers run this inside
  // `vault.rearrange`, next to the write or move that uses the name.
  if (!exists(vault::join_path(root, path)))
    return path;
  auto extension = trash::file_extension(path);
  std::string stem = path.substr(0, path.size() - extension.size());
  for (int number = 2;; ++number) {
    std::string candidate = stem + " " + std::to_string(number) + std::string(extension);
    if (!exists(vault::join_path(root, candidate)))
      return candidate;
  }
}

// An empty folder means the vault root and must not yield a leading slash.
std::string in_folder(const std::string& folder, const std::string& name) {
  return folder.empty() ? name : folder + "/" + name;
}

}  // namespace

Result<DecodedDataUrl> decode_data_url(std::string_view data_url, std::size_t largest) {
  constexpr std::string_view kScheme = "data:";
  if (data_url.size() < kScheme.size() || data_url.substr(0, kScheme.size()) != kScheme)
    return bad_data_url("no data: scheme");
  auto comma = data_url.find(',');
  if (comma == std::string_view::npos)
    return bad_data_url("no comma");
  std::string_view header = data_url.substr(kScheme.size(), comma - kScheme.size());
  std::string_view payload = data_url.substr(comma + 1);
  DecodedDataUrl decoded;
  bool base64 = ends_with_base64_marker(header);
  // Stays empty for a URL such as `data:,x`; `store_upload` then falls back to the type of the
  // file name.
  decoded.mime_type = std::string(header.substr(0, header.find(';')));
  // Four characters carry three bytes, and the slack of 3 allows for padding. With a limit of 10,
  // ten bytes arrive as 16 characters, estimated at 12, which is within 13. The exact check
  // follows after decoding.
  if (base64) {
    // Refuse before decoding what could only be too large.
    if (payload.size() / 4 * 3 > largest + 3)
      return Error{ErrorCode::TooLarge, std::string(text::kAssetTooLarge), "data url " + std::to_string(payload.size())};
    decoded.bytes.reserve(payload.size() / 4 * 3);
    // Six bits go in per character, and a byte comes out once eight are waiting. `TWE=` brings 19,
    // 22 and 4: after the second, 12 bits are held and `M` leaves; after the third, 10 are held
    // and `a` leaves. The last 2 bits are padding and are dropped. Old bits that overflow the top
    // of the unsigned buffer are already written.
    unsigned buffer = 0;
    int bits = 0;
    for (unsigned char c : payload) {
      if (c == '=' || c == ' ' || c == '\n' || c == '\r' || c == '\t')
        continue;
      int value = base64_value(c);
      if (value < 0)
        return bad_data_url("base64 character");
      buffer = (buffer << 6) | static_cast<unsigned>(value);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        decoded.bytes.push_back(static_cast<char>((buffer >> bits) & 0xff));
      }
    }
  } else {
    decoded.bytes = common::percent_decoded(payload);
  }
  // The exact limit, and the only one for percent-encoded data.
  if (decoded.bytes.size() > largest)
    return Error{ErrorCode::TooLarge, std::string(text::kAssetTooLarge), "upload " + std::to_string(decoded.bytes.size())};
  if (decoded.bytes.empty())
    return Error{ErrorCode::BadRequest, std::string(text::kAssetEmpty), ""};
  return decoded;
}

Result<std::string> check_file_name(std::string_view raw) {
  std::string_view name = raw;
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
    name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
    name.remove_suffix(1);
  auto refuse = [&] { return Error{ErrorCode::BadRequest, std::string(text::kAssetNameInvalid), "name " + std::string(raw)}; };
  // The length counts bytes, not characters, so a name in Chinese reaches it at about 85
  // characters. The dot test also turns away `.` and `..`.
  if (name.empty() || name.size() > 255 || name.front() == '.')
    return refuse();
  // Bytes from 0x80 up pass, which lets UTF-8 names through.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
      return refuse();
  }
  return std::string(name);
}

Result<StoredAsset> store_upload(vault::Vault& vault, events::Hub& hub, std::string_view raw_name, std::string_view data_url,
                                 std::optional<std::string> raw_dir) {
  auto name = TRY(check_file_name(raw_name));
  std::string folder(kDefaultFolder);
  if (raw_dir && !raw_dir->empty())
    folder = TRY(vault::normalize_vault_path(*raw_dir));
  auto decoded = TRY(decode_data_url(data_url, kLargestUpload));
  // Names without an attachment extension get one from the declared type: `scan` with `image/jpeg`
  // becomes `scan.jpg`. Notes count as such names too, so `notes.md` with `image/png` becomes
  // `notes.md.png`.
  if (kind_of(name) == Kind::None) {
    auto extension = image_extension_for(decoded.mime_type);
    if (extension.empty())
      return Error{ErrorCode::UnsupportedType, text::unsupported_type(name), "upload " + name};
    name += "." + extension;
  }

  const std::string& root = vault.root();
  StoredAsset stored;
  TRY(vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
    // The folders must exist before the file can be written into them.
    TRY(vault::ensure_folders(root, folder));
    stored.rel = free_file_name(root, in_folder(folder, name));
    touched.files.insert(stored.rel);
    return vault::write_file_atomically(vault::join_path(root, stored.rel), decoded.bytes);
  }));
  // Taken from the final path, because `free_file_name` may have added a number to the requested
  // name.
  stored.name = std::string(vault::last_segment(stored.rel));
  stored.size = decoded.bytes.size();
  stored.mime_type = decoded.mime_type.empty() ? content_type_of(stored.name) : decoded.mime_type;
  hub.publish("asset-changed", "{}");
  return stored;
}

Result<RenamedAsset> rename_asset(vault::Vault& vault, events::Hub& hub, std::string_view raw_path, std::string_view raw_name) {
  auto path = TRY(vault::normalize_vault_path(raw_path));
  auto name = TRY(check_file_name(raw_name));
  if (kind_of(path) == Kind::None)
    return Error{ErrorCode::BadRequest, std::string(text::kAssetNotAttachment), "rename " + path};
  // `v1.2` for `b.png` becomes `v1.2.png`, since `2` is no known extension. A name that brings
  // another attachment extension, such as `c.jpg`, is used as given.
  if (kind_of(name) == Kind::None)
    name += std::string(trash::file_extension(path));

  const std::string& root = vault.root();
  RenamedAsset result;
  TRY(vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
    std::string absolute = vault::join_path(root, path);
    struct stat info {};
    // `lstat` describes a link itself, so links are reported as not found, just like folders.
    if (::lstat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      return Error{ErrorCode::NotFound, text::asset_not_found(path), "rename " + path};
    std::string folder = vault::parent_of(path);
    std::string target = in_folder(folder, name);
    // Must precede `free_file_name`: the file itself holds this name, so an unchanged name would
    // otherwise turn `a.png` into `a 2.png`. `renamed` stays false and no event is sent.
    if (target == path) {
      result.rel = path;
      return {};
    }
    target = free_file_name(root, target);
    // Both the old and the new path change on disk, so both are recorded.
    touched.files.insert(path);
    touched.files.insert(target);
    TRY(trash::move_without_replacing(absolute, vault::join_path(root, target)));
    result.rel = target;
    result.renamed = true;
    return {};
  }));
  result.name = std::string(vault::last_segment(result.rel));
  if (result.renamed)
    hub.publish("asset-changed", "{}");
  return result;
}

}  // namespace tolvaren::assets
