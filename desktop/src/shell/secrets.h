#pragma once

// The platform keychain: generic password items addressed by service and account.

#include <memory>
#include <optional>
#include <string>

#include "../result.h"

namespace tolvaren::shell {

/// Errors carry the keychain's own text in `detail`. Main-thread only on this platform, since
/// the calls wait on the session bus.
class Secrets {
 public:
  virtual ~Secrets() = default;

  /// The secret, or nothing when no such item exists. A locked keychain is an error.
  virtual Result<std::optional<std::string>> lookup(const std::string& service, const std::string& account) = 0;
  /// Creates the item or replaces its secret.
  virtual Result<void> store(const std::string& service, const std::string& account, const std::string& secret) = 0;
  /// Deletes the item; a missing item is not an error.
  virtual Result<void> remove(const std::string& service, const std::string& account) = 0;

  /// The platform's keychain.
  static std::unique_ptr<Secrets> platform();
};

}  // namespace tolvaren::shell
