/*
 * Holds the vault that the service works on and replaces it when another folder is chosen or the
 * choice is reset. Loading, switching and resetting hold m_switch_mutex for the whole change,
 * while m_mutex covers just the pointer and its source for short moments. Where both are needed,
 * m_switch_mutex is taken first. All three go through open_and_swap to bring in a different vault,
 * and the two user actions then publish an event and return the new settings.
 */
#include "app/service_state.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/text.h"
#include "vault/atomic_write.h"
#include "vault/paths.h"

namespace tolvaren::app {

using common::Error;
using common::ErrorCode;
using common::Result;
using Json = nlohmann::ordered_json;

namespace {

// Resolves symbolic links and dot segments so that two spellings of one folder compare equal. If
// that fails, for example because the folder does not exist, the path comes back unchanged.
std::string real_path_of(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved))
    return resolved;
  return path;
}

Result<std::string> absolute_from_typed(const vault::VaultLocation& location, const std::string& typed) {
  std::string path = location.expand(typed);
  // The empty check has to come first, because front() needs at least one character.
  if (path.empty())
    return Error{ErrorCode::BadRequest, std::string(text::kSettingsPathEmpty), "empty vault path"};
  if (path.front() != '/')
    return Error{ErrorCode::BadRequest, std::string(text::kSettingsPathRelative), "relative vault path"};
  // Read as unsigned, the UTF-8 bytes from 0x80 up pass. As signed values they would be negative
  // and count as control characters.
  for (unsigned char c : path) {
    if (c < 0x20)
      return Error{ErrorCode::BadRequest, std::string(text::kPathBadCharacter), "control character in vault path"};
  }
  return path;
}

// The model settings (with the key) travel with the user to a vault that has none yet.
void migrate_model_settings(const std::string& from_vault, const std::string& to_vault) {
  std::string source = vault::join_path(from_vault, ".quob/llm.json");
  std::string target = vault::join_path(to_vault, ".quob/llm.json");
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0)
    return;
  auto text = vault::read_file(source);
  // Having no readable settings to carry over is not an error.
  if (text.is_error())
    return;
  // Mode 0600 limits the copy to the owner, since it holds the key. A failed write is only logged
  // and does not stop the switch.
  auto written = vault::write_file_atomically(target, text.value(), 0600);
  if (written.is_error())
    common::log_line("没能把模型配置复制到新知识库：" + written.error().detail);
}

}  // namespace

ServiceState::ServiceState(vault::VaultLocation location, events::Hub& hub) : m_location(std::move(location)), m_hub(hub) {}

std::shared_ptr<vault::Vault> ServiceState::vault() const {
  std::lock_guard lock(m_mutex);
  return m_vault;
}

Result<void> ServiceState::load_initial() {
  std::lock_guard switching(m_switch_mutex);
  auto choice = m_location.initial_choice();
  auto opened = open_and_swap(choice.path, choice.source, false);
  // Only a choice that came from the saved settings gets a second try; for other sources the error
  // goes straight to the caller.
  if (!opened.is_error() || choice.source != "settings")
    return opened;
  common::log_line("保存的知识库目录无法打开（" + opened.error().detail + "），改用默认目录");
  auto fallback = m_location.fallback();
  return open_and_swap(fallback.path, fallback.source, false);
}

// Callers must hold m_switch_mutex, which keeps the vault from being replaced between the two
// short locks below. The new vault is opened before the old one is touched, so a failure leaves
// the current one in service.
Result<void> ServiceState::open_and_swap(const std::string& path, const std::string& source, bool migrate_settings) {
  TRY(vault::create_directories(path));
  // Resolved only after the folder has been created, because realpath needs an existing path.
  std::string root = real_path_of(path);
  auto opened = TRY(vault::Vault::open(root, m_hub));
  std::shared_ptr<vault::Vault> next(std::move(opened));
  std::shared_ptr<vault::Vault> previous;
  {
    std::lock_guard lock(m_mutex);
    previous = m_vault;
  }
  // Copied before the swap, so requests that get the new vault find the settings already in place.
  if (previous && migrate_settings)
    migrate_model_settings(previous->root(), root);
  {
    // Pointer and source change under one lock, so settings_json cannot pair the new vault with
    // the old source.
    std::lock_guard lock(m_mutex);
    m_vault = next;
    m_source = source;
  }
  // Closed after the swap and outside m_mutex, so callers of vault() already get the new one and
  // do not wait for the close.
  if (previous)
    previous->close();
  common::log_line("知识库：" + root + "（" + std::to_string(next->note_count()) + " 篇笔记）");
  return {};
}

std::string ServiceState::settings_json() const {
  std::shared_ptr<vault::Vault> current;
  std::string source;
  {
    std::lock_guard lock(m_mutex);
    current = m_vault;
    source = m_source;
  }
  Json settings;
  settings["vault"] = current ? current->root() : "";
  settings["source"] = source;
  settings["noteCount"] = current ? current->note_count() : 0;
  settings["defaultVault"] = m_location.default_vault();
  settings["fallbackVault"] = m_location.fallback().path;
  if (auto fixed = m_location.env_vault())
    settings["envVault"] = *fixed;
  settings["configPath"] = m_location.config_path();
  // Paths may hold bytes that are not valid UTF-8; the replace handler substitutes them where dump
  // would otherwise throw.
  return settings.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string ServiceState::check_json(const std::string& typed) const {
  auto absolute = absolute_from_typed(m_location, typed);
  Json result;
  // An unusable path is answered as a folder that neither exists nor can be created, without
  // giving the reason.
  if (absolute.is_error()) {
    result = {{"exists", false}, {"truncated", false}, {"noteCount", 0}, {"canCreate", false}};
    return result.dump();
  }
  auto check = vault::check_directory(absolute.value());
  result["exists"] = check.exists;
  result["truncated"] = check.truncated;
  result["noteCount"] = check.note_count;
  if (check.real_path)
    result["realPath"] = *check.real_path;
  result["canCreate"] = check.can_create;
  return result.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Result<std::string> ServiceState::switch_to(const std::string& typed, bool migrate_settings) {
  std::lock_guard switching(m_switch_mutex);
  auto absolute = TRY(absolute_from_typed(m_location, typed));
  TRY(vault::create_directories(absolute));
  std::string root = real_path_of(absolute);
  // vault() locks m_mutex itself, so it has to be called before the lock below; a std::mutex
  // cannot be taken twice by one thread.
  auto current = vault();
  // Choosing the current vault again skips the reopening and changes only the source. Comparing
  // resolved paths recognises it behind a symbolic link too.
  if (current && current->root() == root) {
    std::lock_guard lock(m_mutex);
    m_source = "settings";
  } else {
    TRY(open_and_swap(root, "settings", migrate_settings));
  }
  // Saved only once the folder opened, so a bad choice never becomes the next start's vault.
  TRY(m_location.save(root));
  m_hub.publish("vault-changed", Json{{"vault", root}}.dump());
  return settings_json();
}

Result<std::string> ServiceState::reset_to_fallback() {
  std::lock_guard switching(m_switch_mutex);
  TRY(m_location.clear());
  auto fallback = m_location.fallback();
  auto current = vault();
  std::string root = real_path_of(fallback.path);
  if (current && current->root() == root) {
    std::lock_guard lock(m_mutex);
    m_source = fallback.source;
  } else {
    TRY(open_and_swap(fallback.path, fallback.source, false));
    // If the folder did not exist earlier, root is still the unresolved path. The opened vault
    // holds the path resolved after creation, so it is read back for the event.
    root = vault()->root();
  }
  m_hub.publish("vault-changed", Json{{"vault", root}}.dump());
  return settings_json();
}

void ServiceState::close() {
  // Not under the switch lock: a switch scanning a large folder must not hold up the exit.
  if (auto current = vault())
    current->close();
}

}  // namespace tolvaren::app
