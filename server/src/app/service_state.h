#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "common/result.h"
#include "events/hub.h"
#include "vault/location.h"
#include "vault/vault.h"

namespace tolvaren::app {

/// The vault in service and where it came from. Thread-safe: handlers take a shared pointer to the
/// current vault and keep it for the request, so a switch never pulls a vault from under a write.
class ServiceState {
 public:
  ServiceState(vault::VaultLocation location, events::Hub& hub);

  /// Opens the start-up vault (creating its folder). A saved setting that cannot be opened falls
  /// back to the default, so a moved or unplugged folder never keeps the service from starting.
  common::Result<void> load_initial();

  /// Null until the first vault is loaded.
  std::shared_ptr<vault::Vault> vault() const;

  /// The vault-settings record: vault, source, noteCount, defaultVault, fallbackVault, envVault,
  /// configPath.
  std::string settings_json() const;
  std::string check_json(const std::string& typed) const;
  common::Result<std::string> switch_to(const std::string& typed, bool migrate_settings);
  common::Result<std::string> reset_to_fallback();

  /// Closes the vault; writes under way finish first.
  void close();

 private:
  common::Result<void> open_and_swap(const std::string& path, const std::string& source, bool migrate_settings);

  vault::VaultLocation m_location;
  events::Hub& m_hub;
  std::mutex m_switch_mutex;  // One switch at a time.
  mutable std::mutex m_mutex;
  std::shared_ptr<vault::Vault> m_vault;
  std::string m_source;
};

}  // namespace tolvaren::app
