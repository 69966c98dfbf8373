#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

// Where the vault is: the environment's choice, the saved setting, or the default.
namespace tolvaren::vault {

inline constexpr std::string_view kApplicationId = "app.tolvaren.desktop";

struct LocationEnvironment {
  std::string env_vault;          // QUOB_VAULT: fixed by the system, wins at start.
  std::string default_vault_env;  // QUOB_DEFAULT_VAULT: the host's choice of default.
  std::string home;
  std::string xdg_data_home;
  std::string xdg_config_home;

  static LocationEnvironment from_process();
};

struct VaultChoice {
  std::string path;
  std::string source;  // "env", "settings" or "default".
};

/// The vault-location setting, kept outside every vault in one JSON file.
class VaultLocation {
 public:
  explicit VaultLocation(LocationEnvironment environment);

  std::string default_vault() const;
  /// Where going back to the default leads: the system's vault when one is fixed, else the default.
  VaultChoice fallback() const;
  std::optional<std::string> env_vault() const;
  std::string config_path() const;

  std::optional<std::string> saved_vault() const;
  common::Result<void> save(const std::string& vault) const;
  common::Result<void> clear() const;

  /// The vault to open at start: environment, then saved setting, then default.
  VaultChoice initial_choice() const;

  /// `~` and `~/…` expanded, surrounding blanks trimmed.
  std::string expand(std::string_view typed) const;

 private:
  LocationEnvironment m_environment;
};

struct DirectoryCheck {
  bool exists = false;
  bool truncated = false;
  std::size_t note_count = 0;
  std::optional<std::string> real_path;
  bool can_create = false;
};

/// Looks at an absolute directory without changing anything. Counting stops past `limit`
/// Markdown files, which sets `truncated`.
DirectoryCheck check_directory(const std::string& absolute, std::size_t limit = 5000);

/// Creates `absolute` and its missing parents.
common::Result<void> create_directories(const std::string& absolute);

}  // namespace tolvaren::vault
