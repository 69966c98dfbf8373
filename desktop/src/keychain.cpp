/*
 * Lets the page read, store and delete secrets through the shell's Secrets interface. Each
 * operation first has keychain_entry turn the given account name into a checked item, so a refused
 * name never reaches the keychain. The command table at the end binds the service name and one
 * shared, lazily opened Secrets object to the three operations.
 */
#include "keychain.h"

#include <algorithm>
#include <memory>

#include "text.h"
#include "utf8.h"

namespace tolvaren {

namespace {

constexpr std::size_t kLongestAccountName = 128;
constexpr std::string_view kAccountPrefix = "tolvaren.";

// ASCII only: inner spaces, slashes and every byte of a multi-byte UTF-8 character are refused.
bool is_account_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-' || c == ':';
}

Error keychain_error(const Error& error) {
  return Error::with_message(error.text());
}

}  // namespace

Result<KeychainItem> keychain_entry(std::string_view service, std::string_view account_name) {
  std::string_view name = trim_whitespace(account_name);
  if (name.empty())
    return Error::with_message(std::string(text::kAccountEmpty));
  // Counts bytes of the trimmed name without the prefix: 128 pass, 129 do not.
  if (name.size() > kLongestAccountName)
    return Error::with_message(std::string(text::kAccountTooLong));
  // all_of is true for an empty range, so the check for an empty name above is needed as well.
  if (!std::all_of(name.begin(), name.end(), is_account_character))
    return Error::with_message(std::string(text::kAccountCharacters));
  return KeychainItem{std::string(service), std::string(kAccountPrefix) + std::string(name)};
}

Result<shell::Json> keychain_get(shell::Secrets& secrets, std::string_view service, std::string_view account_name) {
  KeychainItem item = TRY(keychain_entry(service, account_name));
  auto secret = secrets.lookup(item.service, item.account);
  if (secret.is_error())
    return keychain_error(secret.error());
  // A missing item is a successful null, which the page can tell apart from a stored empty string.
  if (!secret.value())
    return shell::Json(nullptr);
  return shell::Json(*secret.value());
}

Result<shell::Json> keychain_set(shell::Secrets& secrets, std::string_view service, std::string_view account_name,
                                 const std::string& secret) {
  KeychainItem item = TRY(keychain_entry(service, account_name));
  auto stored = secrets.store(item.service, item.account, secret);
  if (stored.is_error())
    return keychain_error(stored.error());
  return shell::Json(nullptr);
}

Result<shell::Json> keychain_delete(shell::Secrets& secrets, std::string_view service, std::string_view account_name) {
  KeychainItem item = TRY(keychain_entry(service, account_name));
  auto removed = secrets.remove(item.service, item.account);
  if (removed.is_error())
    return keychain_error(removed.error());
  return shell::Json(nullptr);
}

std::vector<shell::Command> keychain_commands(std::string service) {
  // The closures below copy the outer pointer, so they share one slot: whichever command runs
  // first opens the keychain and the others reuse it.
  auto secrets = std::make_shared<std::unique_ptr<shell::Secrets>>();
  auto keychain = [secrets]() -> shell::Secrets& {
    if (!*secrets)
      *secrets = shell::Secrets::platform();
    return **secrets;
  };
  // The handlers read arguments by position, in the order of the names listed beside them.
  return {
      {"keychain_get",
       {"account"},
       [=](const shell::CommandArguments& args) { return keychain_get(keychain(), service, args[0]); }},
      {"keychain_set",
       {"account", "secret"},
       [=](const shell::CommandArguments& args) { return keychain_set(keychain(), service, args[0], args[1]); }},
      {"keychain_delete",
       {"account"},
       [=](const shell::CommandArguments& args) { return keychain_delete(keychain(), service, args[0]); }},
  };
}

}  // namespace tolvaren
