/*
 * Checks how the vault folder is chosen and how a candidate folder is inspected. VaultLocation
 * ranks an environment path over a saved setting over a default, and save and clear change the
 * setting kept at config_path. check_directory reports whether a folder exists or could be
 * created, and counts its notes up to a limit. The tests work on real folders under the temporary
 * directory.
 */
#include "vault/location.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>

using namespace tolvaren::vault;

namespace {

LocationEnvironment environment_in(const std::string& home) {
  LocationEnvironment environment;
  environment.home = home;
  return environment;
}

// Wipes what an earlier run left, since a saved setting there would change the results. The path
// goes into the shell in single quotes, so name must not contain one.
std::string fresh_folder(const std::string& name) {
  std::string path = ::testing::TempDir() + "/location_test_" + name;
  std::string command = "rm -rf '" + path + "' && mkdir -p '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return path;
}

}  // namespace

TEST(VaultLocation, EnvironmentWinsOverSavedSettingOverDefault) {
  std::string home = fresh_folder("precedence");
  auto environment = environment_in(home);
  VaultLocation plain(environment);
  EXPECT_EQ(plain.initial_choice().path, home + "/.local/share/app.tolvaren.desktop/vault");
  EXPECT_EQ(plain.initial_choice().source, "default");
  EXPECT_EQ(plain.config_path(), home + "/.config/tolvaren/vault.json");

  environment.default_vault_env = home + "/host-default";
  VaultLocation hosted(environment);
  EXPECT_EQ(hosted.initial_choice().path, home + "/host-default");
  ASSERT_FALSE(hosted.save(home + "/chosen").is_error());
  EXPECT_EQ(hosted.initial_choice().path, home + "/chosen");
  EXPECT_EQ(hosted.initial_choice().source, "settings");

  // The saved choice is still in place here, so this shows the environment winning. The tilde
  // becomes home and the trailing slash goes, giving home + "/fixed".
  environment.env_vault = "~/fixed/";
  VaultLocation fixed(environment);
  EXPECT_EQ(fixed.initial_choice().path, home + "/fixed");
  EXPECT_EQ(fixed.initial_choice().source, "env");
  EXPECT_EQ(fixed.fallback().path, home + "/fixed");

  ASSERT_FALSE(hosted.clear().is_error());
  // hosted was built before env_vault was set, so clearing the setting takes it back to the
  // default.
  EXPECT_EQ(hosted.initial_choice().source, "default");
}

TEST(VaultLocation, IgnoresASavedSettingItCannotRead) {
  std::string home = fresh_folder("broken");
  VaultLocation location(environment_in(home));
  // ofstream creates no folders; without this the writes would fail unnoticed and the test would
  // pass on a missing file.
  ASSERT_EQ(std::system(("mkdir -p '" + home + "/.config/tolvaren'").c_str()), 0);
  for (const char* content : {"not json", "{\"vault\": 3}", "{\"vault\": \"relative/path\"}"}) {
    // The temporary stream closes at the end of the statement, so the content is on disk before it
    // is read.
    std::ofstream(location.config_path()) << content;
    EXPECT_EQ(location.initial_choice().source, "default") << content;
  }
}

TEST(CheckDirectory, CountsMarkdownAndStopsPastTheLimit) {
  std::string root = fresh_folder("check");
  // Three of the five files count: 1.md, a/2.MD and a/b/3.excalidraw.md. The .txt file and the one
  // in the dotted folder do not.
  ASSERT_EQ(std::system(("mkdir -p '" + root + "/a/b' '" + root + "/.quob' && touch '" + root + "/1.md' '" + root +
                         "/a/2.MD' '" + root + "/a/b/3.excalidraw.md' '" + root + "/a/x.txt' '" + root + "/.quob/4.md'")
                            .c_str()),
            0);
  auto check = check_directory(root);
  EXPECT_TRUE(check.exists);
  EXPECT_EQ(check.note_count, 3u);
  EXPECT_FALSE(check.truncated);
  EXPECT_EQ(check_directory(root, 2).truncated, true);

  auto missing = check_directory(root + "/new/deeper");
  EXPECT_FALSE(missing.exists);
  EXPECT_TRUE(missing.can_create);
  // 1.md is a regular file, so no folder can be made beneath it.
  auto under_file = check_directory(root + "/1.md/inside");
  EXPECT_FALSE(under_file.exists);
  EXPECT_FALSE(under_file.can_create);
}
