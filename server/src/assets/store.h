#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "events/hub.h"
#include "vault/vault.h"

// Attachments written into the vault: uploads and renames, each under a name no other file has.
namespace tolvaren::assets {

inline constexpr std::size_t kLargestUpload = 20 * 1024 * 1024;
inline constexpr std::string_view kDefaultFolder = "附件";

struct StoredAsset {
  std::string rel;
  std::string name;
  std::size_t size = 0;
  std::string mime_type;
};

struct RenamedAsset {
  std::string rel;
  std::string name;
  bool renamed = false;
};

/// The bytes and the media type of a `data:` URL (base64 or percent-encoded).
struct DecodedDataUrl {
  std::string mime_type;
  std::string bytes;
};
common::Result<DecodedDataUrl> decode_data_url(std::string_view data_url, std::size_t largest);

/// A single file name as a user may give it: not empty, no separators, no control characters,
/// not a dot file. Returns it trimmed.
common::Result<std::string> check_file_name(std::string_view name);

/// Stores an upload in `dir` (the default attachment folder when absent). A name that has no
/// attachment extension gets the image type's one, or the upload is refused.
common::Result<StoredAsset> store_upload(vault::Vault& vault, events::Hub& hub, std::string_view name,
                                         std::string_view data_url, std::optional<std::string> dir);

/// Renames an attachment in its folder. References in notes are left as they are: whoever
/// renames (a board) updates its own. A name without an attachment extension keeps the old one.
common::Result<RenamedAsset> rename_asset(vault::Vault& vault, events::Hub& hub, std::string_view path,
                                          std::string_view name);

}  // namespace tolvaren::assets
