/*
 * Checks how the desktop app prepares to start its service: the search path it assembles, the
 * variables it passes on, the folder it finds the service in and the port it picks. Home, package
 * and data folders are real temporary directories, while the system folders come from an injected
 * lookup, so results do not depend on what the machine has under /usr or /opt. The port case runs
 * a full cycle of read, reserve, remember and reserve again, then occupies the port with a socket
 * of its own.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "launch.h"
#include "text.h"

namespace fs = std::filesystem;
using namespace tolvaren;

namespace {

// Owns a fresh directory and deletes it with everything inside on destruction. The process id
// keeps parallel test processes apart, and the counter keeps several instances within one process
// apart.
class TempHome {
 public:
  TempHome() {
    m_path =
        fs::temp_directory_path() / ("tolvaren-home-" + std::to_string(::getpid()) + "-" + std::to_string(s_count++));
    fs::create_directories(m_path);
  }
  ~TempHome() { fs::remove_all(m_path); }
  const fs::path& path() const { return m_path; }
  void mkdir(const std::string& relative) const { fs::create_directories(m_path / relative); }

 private:
  static inline int s_count = 0;
  fs::path m_path;
};

// Home folders are real; the system folders are whatever the case says exists.
SearchPathInputs inputs(std::optional<fs::path> home, std::optional<std::string> path, std::set<std::string> system) {
  // The lookup takes the set over by move, so it stays usable after this function's parameters are
  // gone.
  return {std::move(home), std::move(path), [system = std::move(system)](const fs::path& candidate) {
            std::string text = candidate.string();
            // Paths with these prefixes are answered from the set alone; other paths, such as
            // folders under the temporary home, are checked on disk.
            if (text.starts_with("/opt/") || text.starts_with("/usr/") || text == "/bin" || text == "/sbin")
              return system.contains(text);
            std::error_code error;
            // The error_code overload gives false for a missing or unreadable folder instead of
            // throwing.
            return fs::is_directory(candidate, error);
          }};
}

}  // namespace

TEST(SearchPath, OrdersHomeToolsNvmVersionsSystemFoldersThenTheInheritedPath) {
  TempHome home;
  // Created in another order than the expected result lists them, so the order has to come from
  // the assembly itself.
  home.mkdir(".cargo/bin");
  home.mkdir(".local/bin");
  home.mkdir("Library/pnpm");
  // The expected order is v9.11.2, v22.12.0, v20.18.1. That is descending by text, where "9" sorts
  // above "2", and not by version number.
  for (const char* version : {"v20.18.1", "v9.11.2", "v22.12.0"})
    home.mkdir(std::string(".nvm/versions/node/") + version + "/bin");
  home.mkdir(".nvm/versions/node/v18.0.0");  // no bin folder: skipped
  std::string h = home.path().string();

  auto path = assemble_search_path(inputs(home.path(), "/usr/bin:/bin", {"/usr/bin", "/bin", "/usr/local/bin"}));
  ASSERT_TRUE(path);
  // The inherited path is appended whole, so /usr/bin and /bin appear twice: once as existing
  // system folders and once as inherited.
  EXPECT_EQ(*path, h + "/.local/bin:" + h + "/.cargo/bin:" + h + "/Library/pnpm:" +  //
                       h + "/.nvm/versions/node/v9.11.2/bin:" + h + "/.nvm/versions/node/v22.12.0/bin:" + h +
                       "/.nvm/versions/node/v20.18.1/bin:" + "/usr/local/bin:/usr/bin:/bin:/usr/bin:/bin");
}

// System folders count only when the lookup confirms them, while the inherited value goes in
// untouched, with its missing folders and its empty middle element. With nothing to add, the
// result is an empty string and not nullopt.
TEST(SearchPath, CasesWithoutHomeFoldersOrInheritedPath) {
  TempHome empty_home;
  struct Case {
    const char* name;
    std::optional<fs::path> home;
    std::optional<std::string> inherited;
    std::set<std::string> system;
    std::optional<std::string> expected;
  } cases[] = {
      {"home without tool folders", empty_home.path(), "/x/bin", {"/usr/bin", "/sbin"}, "/usr/bin:/sbin:/x/bin"},
      {"no home at all", std::nullopt, std::nullopt, {"/opt/homebrew/bin", "/bin"}, "/opt/homebrew/bin:/bin"},
      {"inherited path kept unchecked, empty parts too", std::nullopt, "/nope::/also-nope", {}, "/nope::/also-nope"},
      {"nothing at all", std::nullopt, std::nullopt, {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(assemble_search_path(inputs(c.home, c.inherited, c.system)), c.expected) << c.name;
}

TEST(SearchPath, AnElementHoldingTheSeparatorMeansNoAssembledPath) {
  TempHome home;
  // A colon separates the elements of PATH, so this folder would be read as two entries. The whole
  // assembly is given up, the inherited /usr/bin included, instead of skipping the one folder.
  home.mkdir(".nvm/versions/node/we:ird/bin");
  EXPECT_EQ(assemble_search_path(inputs(home.path(), "/usr/bin", {})), std::nullopt);
}

TEST(ServiceEnvironment, AddsTheFourVariablesInOrderAndPathOnlyWhenAssembled) {
  auto with_path = service_environment(54321, "/data/app.tolvaren.desktop/vault", 42, "/a:/b");
  std::vector<std::pair<std::string, std::string>> expected = {
      {"QUOB_PORT", "54321"},
      {"QUOB_DEFAULT_VAULT", "/data/app.tolvaren.desktop/vault"},
      {"QUOB_PARENT_PID", "42"},
      {"QUOB_TOKEN", ""},
      {"PATH", "/a:/b"}};
  EXPECT_EQ(with_path, expected);
  // PATH comes last, so dropping it gives the list for the case without an assembled path: the
  // variable is absent, not empty.
  expected.pop_back();
  EXPECT_EQ(service_environment(54321, "/data/app.tolvaren.desktop/vault", 42, std::nullopt), expected);
}

TEST(ServiceRoot, RequiresTheEntryAsARegularFileAndNamesEveryCandidateWhenMissing) {
  TempHome package;
  auto candidates = service_root_candidates(package.path());
  // A package folder yields one candidate, its runtime subfolder. Without a package folder the
  // list is empty, and the message below shows nothing between the brackets.
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(find_service_root(candidates), std::nullopt);
  EXPECT_EQ(runtime_not_found_message(candidates), "找不到 agentd 运行时（已检查：" +
                                                       (package.path() / "runtime").string() +
                                                       "）。\n请在仓库根目录运行 pnpm desktop:prepare 后重试。");
  EXPECT_EQ(runtime_not_found_message(service_root_candidates(std::nullopt)),
            "找不到 agentd 运行时（已检查：）。\n请在仓库根目录运行 pnpm desktop:prepare 后重试。");

  package.mkdir("runtime/server/dorede.mjs");  // a folder is not an entry
  EXPECT_EQ(find_service_root(candidates), std::nullopt);
  // The directory has to go first, because a file cannot be created under a name that a directory
  // still holds.
  fs::remove(package.path() / "runtime/server/dorede.mjs");
  // The temporary stream creates the file and closes it at the end of the statement. Empty content
  // is enough, since only presence and file type are checked.
  std::ofstream(package.path() / "runtime/server/dorede.mjs") << "";
  EXPECT_EQ(find_service_root(candidates), package.path() / "runtime");
}

TEST(LoopbackPort, ReusesTheRememberedPortWhileItIsFree) {
  TempHome data;
  // The app subfolder does not exist yet, so remember_port has to create it for the later read to
  // succeed.
  fs::path file = data.path() / "app" / "host-port";
  EXPECT_EQ(read_remembered_port(file), std::nullopt);
  auto first = reserve_loopback_port(read_remembered_port(file));
  ASSERT_FALSE(first.is_error()) << first.error().detail;
  remember_port(file, first.value());
  EXPECT_EQ(read_remembered_port(file), first.value());
  EXPECT_EQ(reserve_loopback_port(read_remembered_port(file)).value(), first.value()) << "closed again at once";

  // Taken by someone else: any free port will do.
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(first.value());
  // This bind works only because reserve_loopback_port returns a number and keeps no socket open
  // on it.
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::listen(holder, 1);
  auto other = reserve_loopback_port(first.value());
  ASSERT_FALSE(other.is_error());
  EXPECT_NE(other.value(), first.value());
  ::close(holder);

  // Unparsable content counts the same as a missing file: no port is remembered.
  std::ofstream(file) << "not a port";
  EXPECT_EQ(read_remembered_port(file), std::nullopt);
}
