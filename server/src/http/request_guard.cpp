/*
 * Decides from the method and the Host and Origin headers alone whether a request may go on,
 * testing Host first, so a wrong Host is reported even when Origin is wrong too.
 */
#include "http/request_guard.h"

#include <string>

namespace tolvaren::http {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t char_idx = 0; char_idx < a.size(); ++char_idx) {
    char x = a[char_idx];
    char y = b[char_idx];
    if (x >= 'A' && x <= 'Z')
      x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z')
      y = static_cast<char>(y - 'A' + 'a');
    if (x != y)
      return false;
  }
  return true;
}

bool is_own_authority(std::string_view authority, int port) {
  std::string suffix = ":" + std::to_string(port);
  return equals_ignoring_case(authority, "127.0.0.1" + suffix) || equals_ignoring_case(authority, "localhost" + suffix);
}

bool changes_state(std::string_view method) { return method != "GET" && method != "HEAD" && method != "OPTIONS"; }

}  // namespace

Refusal check_request(std::string_view method, std::string_view host, std::optional<std::string_view> origin, int port) {
  if (!is_own_authority(host, port))
    return Refusal::Host;
  // A missing Origin passes, but a present one must match even when it is empty; "null" is refused
  // for a PUT and ignored for a GET.
  if (origin && changes_state(method)) {
    constexpr std::string_view kScheme = "http://";
    // The scheme is tested first because substr(7) would throw on a shorter Origin.
    if (origin->substr(0, kScheme.size()) != kScheme || !is_own_authority(origin->substr(kScheme.size()), port))
      return Refusal::Origin;
  }
  return Refusal::None;
}

}  // namespace tolvaren::http
