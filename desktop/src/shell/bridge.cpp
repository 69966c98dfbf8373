/*
 * Connects page script to host commands in both directions. bridge_script produces the code a page
 * runs to send a command name and JSON arguments, and to turn the JSON reply into a value or a
 * thrown error. Bridge::invoke checks access, finds the command, checks its arguments and runs it,
 * stopping at the first failure.
 */
#include "bridge.h"

#include "../text.h"

namespace tolvaren::shell {

std::string bridge_script(std::string_view message_handler, std::string_view key) {
  // The key lives only in this closure of the top frame, so a frame of another origin that can
  // reach the message handler still cannot pass for the page.
  std::string script = R"JS((() => {
  const key = "@KEY@";
  const handler = window.webkit.messageHandlers["@HANDLER@"];
  const invoke = (cmd, args = {}) =>
    handler.postMessage({ key, cmd: String(cmd), args: JSON.stringify(args ?? {}) }).then((reply) => {
      const outcome = JSON.parse(reply);
      if ("error" in outcome) throw outcome.error;
      return outcome.value;
    });
  const shell = Object.freeze({
    spawn: (program, args = []) => invoke("shell_spawn", { program, args }),
    execute: (program, args = []) => invoke("shell_execute", { program, args }),
    kill: (pid) => invoke("shell_kill", { pid }),
  });
  Object.defineProperty(window, "__TOLVAREN__", {
    value: Object.freeze({ invoke, shell }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();)JS";
  // Values go into JavaScript string literals unescaped, so key and handler name must hold no
  // quotes or backslashes. Each marker must occur in the script, or replace throws.
  auto replace = [&](std::string_view marker, std::string_view value) {
    std::size_t at = script.find(marker);
    script.replace(at, marker.size(), value);
  };
  replace("@KEY@", key);
  replace("@HANDLER@", message_handler);
  return script;
}

Bridge::Bridge(AccessRules rules, std::vector<Command> commands) : m_rules(std::move(rules)) {
  for (auto& command : commands) {
    // Copied, because the command is moved into the map along with its key. A repeated name keeps
    // the first command.
    std::string name = command.name;
    m_commands.emplace(std::move(name), std::move(command));
  }
}

Result<Json> Bridge::invoke(std::string_view window_label, std::string_view page_url, std::string_view command,
                            std::string_view arguments_json) const {
  switch (decide_access(m_rules, window_label, page_url, command)) {
  case Access::Refused:
    return Error::with_message(std::string(text::kBridgeRefused) + std::string(command));
  case Access::UnknownCommand:
    return Error::with_message(std::string(text::kBridgeUnknownCommand) + std::string(command));
  case Access::Allowed:
    break;
  }
  auto found = m_commands.find(command);
  // Reached when a permission allows a name that no command was registered for.
  if (found == m_commands.end())
    return Error::with_message(std::string(text::kBridgeUnknownCommand) + std::string(command));

  Json arguments = Json::parse(arguments_json, nullptr, false);
  // With exceptions off, malformed text parses to a discarded value, which is not an object and
  // ends here.
  if (!arguments.is_object())
    return Error::with_message(std::string(text::kBridgeArgumentsNotObject));
  CommandArguments values;
  // Declared order decides: for names a, b the object {"b":"2","a":"1"} yields "1", "2".
  // Undeclared members are ignored.
  for (const auto& name : found->second.string_arguments) {
    auto argument = arguments.find(name);
    if (argument == arguments.end() || argument->is_null())
      return Error::with_message(std::string(text::kBridgeMissingArgument) + name);
    if (!argument->is_string())
      return Error::with_message(std::string(text::kBridgeArgumentNotString) + name);
    values.push_back(argument->get<std::string>());
  }
  return found->second.run(values);
}

}  // namespace tolvaren::shell
