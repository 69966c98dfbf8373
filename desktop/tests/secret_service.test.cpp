// Runs against a real Secret Service; with_keyring.sh starts an unlocked gnome-keyring on a
// private session bus for it.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "config.h"
#include "keychain.h"

using namespace tolvaren;

namespace {

// Returns what the command writes to standard output. The exit status is dropped, a failed popen
// gives an empty string, and error output is included only if the command redirects it.
std::string run(const std::string& command) {
  std::string output;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
    output += buffer;
  return output;
}

}  // namespace

TEST(SecretService, StoresReadsAndDeletesItemsUnderTheApplicationIdentifier) {
  auto secrets = shell::Secrets::platform();

  auto missing = keychain_get(*secrets, kApplicationIdentifier, "never-set");
  ASSERT_FALSE(missing.is_error()) << missing.error().message;
  // An item that was never stored is a success holding null, so callers can tell absence from
  // failure.
  EXPECT_TRUE(missing.value().is_null());

  // Spaces around the account are trimmed, so the item is found below as "sync:profile". The
  // secret mixes Chinese and ASCII text to check that it comes back unchanged.
  auto stored = keychain_set(*secrets, kApplicationIdentifier, "  sync:profile ", "密码 s3cret");
  ASSERT_FALSE(stored.is_error()) << stored.error().message;
  auto found = keychain_get(*secrets, kApplicationIdentifier, "sync:profile");
  ASSERT_FALSE(found.is_error()) << found.error().message;
  EXPECT_EQ(found.value(), "密码 s3cret");

  ASSERT_FALSE(keychain_set(*secrets, kApplicationIdentifier, "sync:profile", "replaced").is_error());
  EXPECT_EQ(keychain_get(*secrets, kApplicationIdentifier, "sync:profile").value(), "replaced");

  // Other tools see the item under the identifier, with the prefixed account.
  EXPECT_EQ(run("secret-tool lookup service app.tolvaren.desktop account tolvaren.sync:profile"), "replaced");

  // The second round deletes an item that is already gone and still expects success with null, so
  // deletion can be repeated.
  for (int round = 0; round < 2; ++round) {
    auto removed = keychain_delete(*secrets, kApplicationIdentifier, "sync:profile");
    ASSERT_FALSE(removed.is_error()) << removed.error().message;
    EXPECT_TRUE(removed.value().is_null());
  }
  EXPECT_TRUE(keychain_get(*secrets, kApplicationIdentifier, "sync:profile").value().is_null());
}

// Leaves the collection locked, so a test that needs it open has to run earlier.
TEST(SecretService, ALockedCollectionIsAFailureNotAMissingItem) {
  auto secrets = shell::Secrets::platform();
  // The item must exist before locking; otherwise null would be a correct answer afterwards.
  ASSERT_FALSE(keychain_set(*secrets, kApplicationIdentifier, "locked-item", "x").is_error());
  // Locks every collection through the service's own D-Bus interface.
  std::string locked =
      run("gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
          "--method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/collection/login']\" 2>&1");
  // The reply names the collections that were locked. Checking it here separates a failed lock
  // from a wrong result of the read below.
  ASSERT_NE(locked.find("/org/freedesktop/secrets/collection/login"), std::string::npos) << locked;
  auto result = keychain_get(*secrets, kApplicationIdentifier, "locked-item");
  ASSERT_TRUE(result.is_error());
  EXPECT_EQ(result.error().message, "钥匙串已锁定，请先解锁后重试");
}
