#include <gtest/gtest.h>

#include "config.h"
#include "shell/access_rules.h"
#include "shell/bridge.h"
#include "shell/url.h"

using namespace tolvaren;
using shell::Access;

TEST(AccessRules, MainWindowOnLoopbackHttpOrOwnContentOnly) {
  auto rules = access_rules();
  struct Case {
    const char* label;
    const char* url;
    const char* command;
    Access expected;
  } cases[] = {
      {"main", "http://127.0.0.1:54321/", "keychain_get", Access::Allowed},
      {"main", "http://127.0.0.1:1420/notes/abc?x=1#y", "keychain_set", Access::Allowed},
      {"main", "http://127.0.0.1:54321", "keychain_delete", Access::Allowed},
      {"main", "tolvaren://localhost/index.html", "keychain_get", Access::Allowed},
      {"main", "http://127.0.0.1:54321/", "app_version", Access::Allowed},
      {"main", "https://127.0.0.1:54321/", "keychain_get", Access::Refused},
      {"main", "http://localhost:54321/", "keychain_get", Access::Refused},
      {"main", "http://127.0.0.1/", "keychain_get", Access::Refused},  // no explicit port
      {"main", "http://127.0.0.1.example.com:54321/", "keychain_get", Access::Refused},
      {"main", "http://127.0.0.1:54321@example.com/", "keychain_get", Access::Refused},
      {"main", "http://127.0.0.2:54321/", "keychain_get", Access::Refused},
      {"main", "data:text/html,<p>x</p>", "keychain_get", Access::Refused},
      {"main", "", "keychain_get", Access::Refused},
      {"settings", "http://127.0.0.1:54321/", "keychain_get", Access::Refused},
      {"", "http://127.0.0.1:54321/", "keychain_get", Access::Refused},
      {"main", "http://127.0.0.1:54321/", "shell_spawn", Access::Refused},
      {"main", "http://127.0.0.1:54321/", "shell_execute", Access::Refused},
      {"main", "http://127.0.0.1:54321/", "fs_read_file", Access::UnknownCommand},
      {"other", "https://example.com/", "fs_read_file", Access::Refused},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::decide_access(rules, c.label, c.url, c.command), c.expected)
        << c.label << " " << c.url << " " << c.command;
}

TEST(AccessRules, ADenyPermissionWinsOverAnAllow) {
  auto rules = access_rules();
  rules.capabilities.front().permissions.push_back("deny-keychain-set");
  EXPECT_EQ(shell::decide_access(rules, "main", "http://127.0.0.1:9/", "keychain_set"), Access::Refused);
  EXPECT_EQ(shell::decide_access(rules, "main", "http://127.0.0.1:9/", "keychain_get"), Access::Allowed);
}

TEST(Bridge, RefusesBeforeTheCommandRunsAndChecksArguments) {
  int runs = 0;
  shell::Bridge bridge(access_rules(),
                       {{"keychain_set", {"account", "secret"}, [&](const shell::CommandArguments& args) {
                           ++runs;
                           return Result<shell::Json>(shell::Json(args[0] + "=" + args[1]));
                         }}});
  struct Case {
    const char* url;
    const char* command;
    const char* arguments;
    std::string outcome;
  } cases[] = {
      {"http://localhost:5/", "keychain_set", R"({"account":"a","secret":"b"})",
       "此页面无权调用宿主命令：keychain_set"},
      {"http://127.0.0.1:5/", "nope", "{}", "未知的宿主命令：nope"},
      {"http://127.0.0.1:5/", "keychain_set", "[1]", "命令参数必须是 JSON 对象"},
      {"http://127.0.0.1:5/", "keychain_set", R"({"secret":"b"})", "缺少参数：account"},
      {"http://127.0.0.1:5/", "keychain_set", R"({"account":1,"secret":"b"})", "参数必须是字符串：account"},
      {"http://127.0.0.1:5/", "keychain_set", R"({"account":"a","secret":"b"})", "\"a=b\""},
  };
  for (const auto& c : cases) {
    auto result = bridge.invoke("main", c.url, c.command, c.arguments);
    EXPECT_EQ(result.is_error() ? result.error().message : result.value().dump(), c.outcome)
        << c.url << " " << c.command;
  }
  EXPECT_EQ(runs, 1);
}

TEST(Url, ParsesTheAddressesTheHostOpens) {
  auto main_address = shell::parse_url("http://127.0.0.1:54321");
  ASSERT_FALSE(main_address.is_error());
  EXPECT_EQ(main_address.value().text(), "http://127.0.0.1:54321/");
  EXPECT_EQ(main_address.value().origin(), "http://127.0.0.1:54321");
  for (const char* bad : {"http://127.0.0.1:99999", "http://", "127.0.0.1:80", "http://a b/", ""})
    EXPECT_TRUE(shell::parse_url(bad).is_error()) << bad;
}
