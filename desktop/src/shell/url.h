#pragma once

// A small URL parser: enough to check the addresses the host opens and to read a page's origin.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../result.h"

namespace tolvaren::shell {

struct Url {
  std::string scheme;  // lower case
  std::string host;    // lower case; empty for opaque URLs such as data:
  std::optional<std::uint16_t> port;
  std::string rest;  // path, query and fragment ("/" when a hierarchical URL has no path)
  bool opaque = false;

  /// The serialised URL; a hierarchical URL without a path gains "/".
  std::string text() const;
  /// "scheme://host[:port]", or "null" for opaque URLs.
  std::string origin() const;
};

/// Parses an absolute URL. On failure the error's `detail` is the parser's text.
Result<Url> parse_url(std::string_view text);

}  // namespace tolvaren::shell
