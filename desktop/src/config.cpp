#include "config.h"

namespace tolvaren {

shell::AccessRules access_rules() {
  shell::AccessRules rules;
  rules.permissions = {
      {"allow-keychain-get", {"keychain_get"}, {}},
      {"deny-keychain-get", {}, {"keychain_get"}},
      {"allow-keychain-set", {"keychain_set"}, {}},
      {"deny-keychain-set", {}, {"keychain_set"}},
      {"allow-keychain-delete", {"keychain_delete"}, {}},
      {"deny-keychain-delete", {}, {"keychain_delete"}},
      // The shell's own commands. Reading the application's identity is in the default set; the
      // child-process bindings exist on every page but nothing grants them.
      {"core:default", {"app_name", "app_version", "app_identifier"}, {}},
      {"shell:allow-spawn", {"shell_spawn"}, {}},
      {"shell:allow-execute", {"shell_execute"}, {}},
      {"shell:allow-kill", {"shell_kill"}, {}},
  };
  rules.capabilities = {
      {"main-capability",
       {kMainWindowLabel},
       {kOwnContentOrigin, "http://127.0.0.1:*"},
       {"core:default", "allow-keychain-get", "allow-keychain-set", "allow-keychain-delete"}},
  };
  return rules;
}

Result<shell::Config> materialise_config() {
  shell::Config config;
  config.identity = {kProductName, kVersion, kApplicationIdentifier};
  config.access_rules = access_rules();
  config.assets = &shell::AssetTable::builtin();
  return config;
}

}  // namespace tolvaren
