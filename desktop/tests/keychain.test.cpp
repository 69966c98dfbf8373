#include <gtest/gtest.h>

#include <map>

#include "keychain.h"

using namespace tolvaren;

namespace {

// An in-memory keychain that records which items the commands touched.
class MemorySecrets final : public shell::Secrets {
 public:
  Result<std::optional<std::string>> lookup(const std::string& service, const std::string& account) override {
    touched.push_back(account);
    auto found = items.find({service, account});
    if (found == items.end())
      return std::optional<std::string>{};
    return std::optional<std::string>(found->second);
  }
  Result<void> store(const std::string& service, const std::string& account, const std::string& secret) override {
    touched.push_back(account);
    items[{service, account}] = secret;
    return {};
  }
  Result<void> remove(const std::string& service, const std::string& account) override {
    touched.push_back(account);
    if (failing)
      return Error::with_detail("Cannot remove: access denied");
    items.erase({service, account});
    return {};
  }

  std::map<std::pair<std::string, std::string>, std::string> items;
  std::vector<std::string> touched;
  bool failing = false;
};

constexpr const char* kService = "app.tolvaren.desktop";

}  // namespace

TEST(KeychainAccount, RulesApplyToTheStrippedNameInOrder) {
  const std::string empty = "account 不能为空";
  const std::string too_long = "account 不能超过 128 个字符";
  const std::string characters = "account 只能包含字母、数字和 . _ - :";
  std::string chinese10, chinese50;
  for (int idx = 0; idx < 10; ++idx)
    chinese10 += "密";
  for (int idx = 0; idx < 50; ++idx)
    chinese50 += "密";
  struct Case {
    std::string name;
    std::string expected;  // the account, or the error text
  } cases[] = {
      {"sync:profile", "tolvaren.sync:profile"},
      {"user.name", "tolvaren.user.name"},
      {"a_b-c", "tolvaren.a_b-c"},
      {"  padded\t\n", "tolvaren.padded"},
      {"\xE3\x80\x80wide-space\xC2\xA0", "tolvaren.wide-space"},
      {std::string(128, 'a'), "tolvaren." + std::string(128, 'a')},
      {"", empty},
      {" \t\xE3\x80\x80 ", empty},
      {std::string(129, 'a'), too_long},
      {chinese50, too_long},  // 150 bytes: the length rule decides first
      {chinese10, characters},
      {"sync/profile", characters},
      {"in side", characters},
  };
  for (const auto& c : cases) {
    auto entry = keychain_entry(kService, c.name);
    std::string got = entry.is_error() ? entry.error().message : entry.value().account;
    EXPECT_EQ(got, c.expected) << c.name;
    if (!entry.is_error()) {
      EXPECT_EQ(entry.value().service, kService);
    }
  }
}

TEST(KeychainCommands, SetGetDeleteAndMissingItems) {
  MemorySecrets secrets;
  auto missing = keychain_get(secrets, kService, "never-set");
  ASSERT_FALSE(missing.is_error());
  EXPECT_TRUE(missing.value().is_null());

  ASSERT_FALSE(keychain_set(secrets, kService, " api-key ", "").is_error());  // empty secrets are stored
  ASSERT_FALSE(keychain_set(secrets, kService, "api-key", "s3cret").is_error());
  auto found = keychain_get(secrets, kService, "  api-key");
  ASSERT_FALSE(found.is_error());
  EXPECT_EQ(found.value(), "s3cret");
  EXPECT_EQ(secrets.items.size(), 1u);

  for (int round = 0; round < 2; ++round) {
    auto removed = keychain_delete(secrets, kService, "api-key");
    ASSERT_FALSE(removed.is_error());
    EXPECT_TRUE(removed.value().is_null());
  }
  EXPECT_TRUE(keychain_get(secrets, kService, "api-key").value().is_null());
}

TEST(KeychainCommands, ABadNameNeverReachesTheKeychainAndKeychainErrorsPassThrough) {
  MemorySecrets secrets;
  EXPECT_EQ(keychain_set(secrets, kService, "a/b", "x").error().message, "account 只能包含字母、数字和 . _ - :");
  EXPECT_TRUE(secrets.touched.empty());
  secrets.failing = true;
  EXPECT_EQ(keychain_delete(secrets, kService, "ok").error().message, "Cannot remove: access denied");
}
