/*
 * Answers whether a page may invoke a command by combining window, origin and permission lists.
 * decide_access reduces the page URL to its origin, collects the grants of each capability that
 * admits that window and origin, then weighs allow against deny. It keeps no state and only reads
 * the rules passed in.
 */
#include "access_rules.h"

#include <algorithm>
#include <cctype>

#include "url.h"

namespace tolvaren::shell {

namespace {

bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool is_known_command(const AccessRules& rules, std::string_view command) {
  return std::any_of(rules.permissions.begin(), rules.permissions.end(), [&](const Permission& permission) {
    return contains(permission.allow, command) || contains(permission.deny, command);
  });
}

const Permission* find_permission(const AccessRules& rules, std::string_view name) {
  for (const auto& permission : rules.permissions) {
    if (permission.name == name)
      return &permission;
  }
  return nullptr;
}

bool capability_admits_page(const Capability& capability, std::string_view window_label, std::string_view origin) {
  if (!contains(capability.windows, window_label))
    return false;
  return std::any_of(capability.origins.begin(), capability.origins.end(),
                     [&](const std::string& pattern) { return origin_matches(pattern, origin); });
}

}  // namespace

bool origin_matches(std::string_view pattern, std::string_view origin) {
  if (!pattern.ends_with(":*"))
    return pattern == origin;
  std::string_view stem = pattern.substr(0, pattern.size() - 1);  // keeps the colon
  if (!origin.starts_with(stem))
    return false;
  std::string_view port = origin.substr(stem.size());
  return !port.empty() && port.size() <= 5 &&
         std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); });
}

Access decide_access(const AccessRules& rules, std::string_view window_label, std::string_view page_url,
                     std::string_view command) {
  auto url = parse_url(page_url);
  if (url.is_error())
    return Access::Refused;
  // Re-serialise so that "HTTP://127.0.0.1:80/" and friends compare in canonical form.
  std::string origin = url.value().origin();

  bool allowed = false;
  bool denied = false;
  bool page_admitted = false;
  for (const auto& capability : rules.capabilities) {
    if (!capability_admits_page(capability, window_label, origin))
      continue;
    page_admitted = true;
    for (const auto& name : capability.permissions) {
      const Permission* permission = find_permission(rules, name);
      // A name that no permission carries adds neither grants nor denials.
      if (!permission)
        continue;
      allowed = allowed || contains(permission->allow, command);
      // Denials add up across the admitting capabilities, so one deny outweighs an allow from
      // another.
      denied = denied || contains(permission->deny, command);
    }
  }
  // Checked before the command name, so a page no capability admits gets Refused whether or not
  // the command exists.
  if (!page_admitted)
    return Access::Refused;
  if (!is_known_command(rules, command))
    return Access::UnknownCommand;
  return allowed && !denied ? Access::Allowed : Access::Refused;
}

}  // namespace tolvaren::shell
