#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"
#include "vault/vault.h"

// Web clipping: a page fetched and saved as a readable article note in "Inbox/Clips".
namespace tolvaren::clip {

inline constexpr std::string_view kClipFolder = "Inbox/Clips";

struct ClipSettings {
  std::chrono::milliseconds fetch_timeout{15000};
  std::size_t largest_page = 5 * 1024 * 1024;
};

struct Clipped {
  std::string note_json;  // The vault file record of the saved note.
  std::vector<std::string> warnings;
};

struct ClipFailure {
  common::Error error;
  std::string code;  // Stable for callers: invalid_url, duplicate, timeout, fetch_failed, http_status,
                     // too_large, not_html, no_article, helper_failed.
  bool can_stub = false;
  std::optional<std::string> existing_json;  // On a duplicate: the note that holds the address.
};

/// An http(s) address in the form clips are compared by: scheme and host lower-cased, no
/// fragment, no trailing `/`. Nothing for any other address.
std::optional<std::string> address_key(std::string_view url);

/// Fetches `url` through the helper and saves the article. An address some note already holds
/// in `url` is a duplicate. With `allow_stub`, a page that cannot be fetched is saved as a
/// to-read stub instead of failing. Blocks for up to the fetch timeout.
std::variant<Clipped, ClipFailure> clip_page(vault::Vault& vault, std::string_view url, bool allow_stub,
                                             const ClipSettings& settings);

}  // namespace tolvaren::clip
