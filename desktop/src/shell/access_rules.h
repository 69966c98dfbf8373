#pragma once

// Which host commands a page may invoke. The rules are data; `decide_access` is the only place
// that reads them, and every backend asks it before a command runs.

#include <string>
#include <string_view>
#include <vector>

namespace tolvaren::shell {

/// A named permission admits (allow) or refuses (deny) the commands it lists.
struct Permission {
  std::string name;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

/// Grants permissions to pages of the listed windows whose origin matches one of `origins`.
/// An origin pattern is a serialised origin ("scheme://host[:port]"); a trailing ":*" stands for
/// any explicit port.
struct Capability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> origins;
  std::vector<std::string> permissions;
};

struct AccessRules {
  std::vector<Permission> permissions;
  std::vector<Capability> capabilities;
};

enum class Access {
  Allowed,
  UnknownCommand,  // no permission names the command at all
  Refused,         // the window, the page or the grants do not admit the command
};

/// Decides whether the page at `page_url` in the window `window_label` may invoke `command`.
/// Pure; may be called from any thread.
Access decide_access(const AccessRules& rules, std::string_view window_label, std::string_view page_url,
                     std::string_view command);

bool origin_matches(std::string_view pattern, std::string_view origin);

}  // namespace tolvaren::shell
