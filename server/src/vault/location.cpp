/*
 * Resolves the path of the vault folder and keeps the saved choice in a small JSON settings file.
 * The environment is copied into a LocationEnvironment, and the methods derive their paths from
 * that copy, while the settings file is read again on each call. At start the environment wins
 * over the saved setting, and the setting over the default; saving and clearing touch the settings
 * file alone. Two free functions do the disk work for a candidate folder: one inspects it, the
 * other creates it and also prepares the settings folder before a save.
 */
#include "vault/location.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/text.h"
#include "vault/atomic_write.h"
#include "vault/paths.h"

namespace tolvaren::vault {

using common::Error;
using common::ErrorCode;
using common::Result;

namespace {

// An unset variable and an empty one both give "", so callers need one test. The null check
// matters because a std::string must not be built from a null pointer.
std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// A lone "/" is kept, so the root never turns into an empty path: "/notes//" gives "/notes" and
// "//" gives "/".
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// Needs at least one character before the extension, so "a.MD" passes and a bare ".md" does not.
bool ends_with_md(std::string_view name) {
  if (name.size() < 4)
    return false;
  auto tail = name.substr(name.size() - 3);
  return tail[0] == '.' && (tail[1] == 'm' || tail[1] == 'M') && (tail[2] == 'd' || tail[2] == 'D');
}

// `count` is shared by the whole recursion, so `limit` holds for the tree and not for each folder.
// Counting goes on to limit + 1, which lets the caller tell "exactly the limit" from "more than
// that".
void count_markdown(const std::string& directory, std::size_t limit, std::size_t& count) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir)
    return;
  // Subfolders are collected first and entered after closedir, so one directory handle is open at
  // a time however deep the tree goes.
  std::vector<std::string> children;
  while (auto* entry = ::readdir(dir)) {
    if (count > limit)
      break;
    // Skips hidden entries and also "." and "..", which would otherwise make the recursion
    // endless.
    if (entry->d_name[0] == '.')
      continue;
    struct stat info {};
    // Without following links, a symlink is neither a folder nor a regular file here, so a link
    // back to a parent cannot cause a loop.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (S_ISDIR(info.st_mode))
      children.push_back(directory + "/" + entry->d_name);
    else if (S_ISREG(info.st_mode) && ends_with_md(entry->d_name))
      ++count;
  }
  ::closedir(dir);
  for (auto& child : children) {
    if (count > limit)
      return;
    count_markdown(child, limit, count);
  }
}

}  // namespace

LocationEnvironment LocationEnvironment::from_process() {
  LocationEnvironment environment;
  environment.env_vault = env_or_empty("QUOB_VAULT");
  environment.default_vault_env = env_or_empty("QUOB_DEFAULT_VAULT");
  environment.home = env_or_empty("HOME");
  environment.xdg_data_home = env_or_empty("XDG_DATA_HOME");
  environment.xdg_config_home = env_or_empty("XDG_CONFIG_HOME");
  return environment;
}

VaultLocation::VaultLocation(LocationEnvironment environment) : m_environment(std::move(environment)) {}

// With home "/home/u", " ~/notes/ " gives "/home/u/notes". Other text, such as "~bob/x" or a
// relative path, is only trimmed, and blank input gives "".
std::string VaultLocation::expand(std::string_view typed) const {
  auto text = trim(typed);
  if (text == "~")
    return m_environment.home;
  // substr(1) drops the tilde but keeps the slash that joins the rest to the home folder.
  if (text.size() >= 2 && text[0] == '~' && text[1] == '/')
    return without_trailing_slashes(m_environment.home + std::string(text.substr(1)));
  return without_trailing_slashes(std::string(text));
}

// With home "/home/u" and nothing else set, the result is
// "/home/u/.local/share/app.tolvaren.desktop/vault".
std::string VaultLocation::default_vault() const {
  if (!m_environment.default_vault_env.empty())
    return expand(m_environment.default_vault_env);
  std::string data_home = !m_environment.xdg_data_home.empty() ? m_environment.xdg_data_home
                                                                : m_environment.home + "/.local/share";
  return data_home + "/" + std::string(kApplicationId) + "/vault";
}

// A value made of blanks counts as unset; otherwise it would expand to an empty path and still win
// at start.
std::optional<std::string> VaultLocation::env_vault() const {
  if (trim(m_environment.env_vault).empty())
    return std::nullopt;
  return expand(m_environment.env_vault);
}

// Passes over the saved setting, unlike initial_choice(), so it can tell where clearing that
// setting would lead.
VaultChoice VaultLocation::fallback() const {
  if (auto fixed = env_vault())
    return VaultChoice{*fixed, "env"};
  return VaultChoice{default_vault(), "default"};
}

std::string VaultLocation::config_path() const {
  std::string config_home = !m_environment.xdg_config_home.empty() ? m_environment.xdg_config_home
                                                                    : m_environment.home + "/.config";
  return config_home + "/tolvaren/vault.json";
}

// A missing, unreadable or malformed file gives nullopt instead of an error, so a damaged setting
// leads initial_choice() to the default.
std::optional<std::string> VaultLocation::saved_vault() const {
  auto text = read_file(config_path());
  if (text.is_error())
    return std::nullopt;
  // The last argument turns exceptions off: broken JSON yields a discarded value, which
  // is_object() then rejects.
  auto parsed = nlohmann::json::parse(text.value(), nullptr, false);
  if (!parsed.is_object() || !parsed.contains("vault") || !parsed["vault"].is_string())
    return std::nullopt;
  auto vault = parsed["vault"].get<std::string>();
  // A relative path would depend on the folder the process was started in.
  if (vault.empty() || vault.front() != '/')
    return std::nullopt;
  return vault;
}

Result<void> VaultLocation::save(const std::string& vault) const {
  std::string path = config_path();
  // config_path() ends in "/tolvaren/vault.json", so rfind finds a slash in every case.
  auto folder = path.substr(0, path.rfind('/'));
  if (auto created = create_directories(folder); created.is_error())
    return Error{ErrorCode::Io, std::string(text::kSettingsSaveFailed), created.error().detail};
  // The document is built anew rather than merged, so other keys in an existing file are lost on
  // save.
  nlohmann::json document = {{"vault", vault}};
  auto written = write_file_atomically(path, document.dump(2) + "\n");
  if (written.is_error())
    return Error{ErrorCode::Io, std::string(text::kSettingsSaveFailed), written.error().detail};
  return {};
}

Result<void> VaultLocation::clear() const {
  std::string path = config_path();
  // A file that is already missing counts as cleared, so the call can be repeated.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    return Error::from_errno(ErrorCode::Io, std::string(text::kSettingsSaveFailed), "unlink " + path);
  return {};
}

VaultChoice VaultLocation::initial_choice() const {
  if (auto fixed = env_vault())
    return VaultChoice{*fixed, "env"};
  if (auto saved = saved_vault())
    return VaultChoice{*saved, "settings"};
  return VaultChoice{default_vault(), "default"};
}

// There are three outcomes: a folder sets `exists` and the count, any other existing entry leaves
// all fields at their defaults, and a missing path can set `can_create` alone.
DirectoryCheck check_directory(const std::string& absolute, std::size_t limit) {
  DirectoryCheck check;
  struct stat info {};
  if (::stat(absolute.c_str(), &info) == 0) {
    if (!S_ISDIR(info.st_mode))
      return check;
    check.exists = true;
    char resolved[PATH_MAX];
    // When realpath fails, `real_path` stays empty although `exists` is true, so callers must test
    // it separately.
    if (::realpath(absolute.c_str(), resolved))
      check.real_path = std::string(resolved);
    std::size_t count = 0;
    count_markdown(absolute, limit, count);
    // With limit 5000 and 6000 files the count stops at 5001, so `truncated` is set and 5000 is
    // reported.
    check.truncated = count > limit;
    check.note_count = check.truncated ? limit : count;
    return check;
  }
  // Missing: it can be made when the nearest existing ancestor is a folder we may write into.
  std::string ancestor = absolute;
  // For "/a/b/c" where just "/a" exists, this tries "/a/b" and then "/a". It ends at "/" or when
  // no slash is left.
  while (true) {
    auto slash = ancestor.rfind('/');
    if (slash == std::string::npos)
      return check;
    ancestor = slash == 0 ? "/" : ancestor.substr(0, slash);
    if (::stat(ancestor.c_str(), &info) == 0) {
      // Making an entry in a folder takes both write and search permission on it.
      check.can_create = S_ISDIR(info.st_mode) && ::access(ancestor.c_str(), W_OK | X_OK) == 0;
      return check;
    }
    if (ancestor == "/")
      return check;
  }
}

Result<void> create_directories(const std::string& absolute) {
  std::size_t slash = 0;
  while (slash != std::string::npos) {
    // Searching from slash + 1 passes the leading slash: "/a/b" gives "/a", then find returns npos
    // and substr takes the whole path as the last prefix.
    slash = absolute.find('/', slash + 1);
    std::string prefix = absolute.substr(0, slash);
    if (prefix.empty())
      continue;
    // EEXIST is normal for parents that are already there, but it is also what a plain file
    // returns, which is why the final stat checks for a folder.
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
      return Error::from_errno(ErrorCode::BadRequest, std::string(text::kSettingsCreateFailed), "mkdir " + prefix);
  }
  struct stat info {};
  if (::stat(absolute.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Error{ErrorCode::BadRequest, std::string(text::kSettingsNotDirectory), absolute};
  return {};
}

}  // namespace tolvaren::vault
