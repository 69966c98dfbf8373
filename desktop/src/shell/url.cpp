#include "url.h"

#include <algorithm>
#include <cctype>

namespace tolvaren::shell {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool is_scheme_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

bool has_forbidden_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

bool is_default_port(std::string_view scheme, std::uint16_t port) {
  return (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
}

}  // namespace

std::string Url::text() const {
  if (opaque)
    return scheme + ":" + rest;
  std::string out = scheme + "://" + host;
  if (port)
    out += ":" + std::to_string(*port);
  return out + rest;
}

std::string Url::origin() const {
  if (opaque || host.empty())
    return "null";
  std::string out = scheme + "://" + host;
  if (port)
    out += ":" + std::to_string(*port);
  return out;
}

Result<Url> parse_url(std::string_view text) {
  if (text.empty())
    return Error::with_detail("empty input");
  if (has_forbidden_character(text))
    return Error::with_detail("invalid character in URL");
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
    return Error::with_detail("relative URL without a base");
  std::string_view scheme = text.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), is_scheme_character))
    return Error::with_detail("relative URL without a base");

  Url url;
  url.scheme = lower(scheme);
  std::string_view after = text.substr(colon + 1);
  if (!after.starts_with("//")) {
    url.opaque = true;
    url.rest = std::string(after);
    return url;
  }
  after.remove_prefix(2);
  std::size_t authority_end = after.find_first_of("/?#");
  std::string_view authority = after.substr(0, authority_end);
  std::string_view rest = authority_end == std::string_view::npos ? std::string_view{} : after.substr(authority_end);
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::size_t port_colon = authority.rfind(':');
  bool bracketed = authority.starts_with('[');
  if (port_colon != std::string_view::npos && (!bracketed || port_colon > authority.find(']'))) {
    host = authority.substr(0, port_colon);
    std::string_view digits = authority.substr(port_colon + 1);
    if (!digits.empty()) {
      if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }) ||
          digits.size() > 5)
        return Error::with_detail("invalid port number");
      unsigned long value = std::stoul(std::string(digits));
      if (value > 65535)
        return Error::with_detail("invalid port number");
      url.port = static_cast<std::uint16_t>(value);
    }
  }
  if (host.empty() && (url.scheme == "http" || url.scheme == "https"))
    return Error::with_detail("empty host");
  url.host = lower(host);
  if (url.port && is_default_port(url.scheme, *url.port))
    url.port.reset();
  url.rest = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
  return url;
}

}  // namespace tolvaren::shell
