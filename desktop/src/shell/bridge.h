#pragma once

// The page bridge: pages invoke host commands by name with a JSON object of named arguments and
// get a JSON value back or an error text. Every invocation passes the access rules first, then
// the shell checks the arguments, and only then does the command's own code run.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "../result.h"
#include "access_rules.h"

namespace tolvaren::shell {

using Json = nlohmann::json;

/// The checked arguments of one invocation, in the order the command declared them.
using CommandArguments = std::vector<std::string>;
using CommandFunction = std::function<Result<Json>(const CommandArguments&)>;

struct Command {
  std::string name;
  std::vector<std::string> string_arguments;
  CommandFunction run;
};

/// The page script that installs the bridge object; `key` ties the calls to the top frame.
std::string bridge_script(std::string_view message_handler, std::string_view key);

class Bridge {
 public:
  Bridge(AccessRules rules, std::vector<Command> commands);

  /// Runs `command` for a page at `page_url` in the window `window_label`. `arguments_json` is
  /// the serialised argument object. Main-thread only (commands may touch main-thread state).
  Result<Json> invoke(std::string_view window_label, std::string_view page_url, std::string_view command,
                      std::string_view arguments_json) const;

  const AccessRules& rules() const { return m_rules; }

 private:
  AccessRules m_rules;
  std::map<std::string, Command, std::less<>> m_commands;
};

}  // namespace tolvaren::shell
