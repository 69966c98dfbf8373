#pragma once

// The three page commands that keep small secrets in the platform keychain, filed under the
// application identifier with the account "tolvaren.{name}".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"
#include "shell/bridge.h"
#include "shell/secrets.h"

namespace tolvaren {

struct KeychainItem {
  std::string service;
  std::string account;
};

/// Checks an account name (stripped of white space at both ends) and names its item.
Result<KeychainItem> keychain_entry(std::string_view service, std::string_view account_name);

Result<shell::Json> keychain_get(shell::Secrets& secrets, std::string_view service, std::string_view account_name);
Result<shell::Json> keychain_set(shell::Secrets& secrets, std::string_view service, std::string_view account_name,
                                 const std::string& secret);
Result<shell::Json> keychain_delete(shell::Secrets& secrets, std::string_view service, std::string_view account_name);

/// The commands as the bridge registers them; the keychain is opened on first use.
std::vector<shell::Command> keychain_commands(std::string service);

}  // namespace tolvaren
