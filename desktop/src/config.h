#pragma once

// The host's static configuration: identity, built-in assets and the page access rules.

#include "result.h"
#include "shell/app.h"

namespace tolvaren {

inline constexpr const char* kProductName = "Tolvaren";
inline constexpr const char* kVersion = "1.1.0";
inline constexpr const char* kApplicationIdentifier = "app.tolvaren.desktop";
inline constexpr const char* kMainWindowLabel = "main";
/// The origin of the host's own content (the built-in asset table).
inline constexpr const char* kOwnContentOrigin = "tolvaren://localhost";

shell::AccessRules access_rules();

/// Builds the configuration; runs once, on the configuration thread.
Result<shell::Config> materialise_config();

}  // namespace tolvaren
