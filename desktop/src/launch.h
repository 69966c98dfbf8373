#pragma once

// The first half of start-up: where the service is, which port it gets, and the search path and
// environment it starts with.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "result.h"

namespace tolvaren {

/// `{resource directory}/runtime`, or nothing when the resource directory is unknown.
std::vector<std::filesystem::path> service_root_candidates(const std::optional<std::filesystem::path>& resource_dir);
/// The first candidate holding `server/dorede.mjs` as a regular file.
std::optional<std::filesystem::path> find_service_root(const std::vector<std::filesystem::path>& candidates);
std::filesystem::path service_entry(const std::filesystem::path& service_root);
/// The runtime-not-found message, listing every candidate.
std::string runtime_not_found_message(const std::vector<std::filesystem::path>& candidates);

/// Binds a loopback listener, reads its port and closes it at once. `preferred` is tried first;
/// when it is taken (or not given) the system picks a free port.
Result<std::uint16_t> reserve_loopback_port(std::optional<std::uint16_t> preferred = std::nullopt);

/// The port of the previous launch, kept so that the page's origin (and with it the page's own
/// storage) stays the same from one launch to the next.
std::optional<std::uint16_t> read_remembered_port(const std::filesystem::path& file);
void remember_port(const std::filesystem::path& file, std::uint16_t port);

/// What the search path assembly looks at; tests give their own.
struct SearchPathInputs {
  std::optional<std::filesystem::path> home;
  std::optional<std::string> inherited_path;
  std::function<bool(const std::filesystem::path&)> is_directory;
};

/// The directories for the service's PATH, in order; nothing when an element holds ':'.
std::optional<std::string> assemble_search_path(const SearchPathInputs& inputs);

/// The variables added to the inherited environment, in order.
std::vector<std::pair<std::string, std::string>> service_environment(std::uint16_t port,
                                                                     const std::filesystem::path& default_vault,
                                                                     int parent_pid,
                                                                     const std::optional<std::string>& search_path);

/// A path as UTF-8 text, invalid sequences replaced.
std::string path_text(const std::filesystem::path& path);

}  // namespace tolvaren
