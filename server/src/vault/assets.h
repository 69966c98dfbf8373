#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"

namespace tolvaren::vault {

/// Joins `base` and `reference` and resolves `.` and `..` without touching the disk. Refuses a
/// result that climbs above the vault, names a dot file or dot folder (`.quob/` among them), or
/// holds NUL or control characters.
common::Result<std::string> join_asset_path(std::string_view base, std::string_view reference);

/// Of several files with the same name, the one a note in `from` most likely means: the one that
/// shares the most leading folders with `from`, then the one nearest the vault root, then the
/// first by path.
std::string pick_nearest(const std::vector<std::string>& candidates, std::string_view from);

/// Finds attachments the way notes refer to them. Thread-safe.
class AssetResolver {
 public:
  explicit AssetResolver(std::string root) : m_root(std::move(root)) {}

  /// The vault-relative path of the file `reference` means, seen from the note folder `from`:
  /// relative to `from`, then vault-relative, then, for a bare file name, a file of that name
  /// anywhere in the vault (`pick_nearest`). Symlinks that lead out of the vault never resolve.
  common::Result<std::string> resolve(std::string_view reference, std::string_view from);

  /// Drops the file names gathered so far, after the service itself added, moved or removed
  /// attachments; the next bare-name lookup walks the vault again.
  void forget_names();

 private:
  bool is_servable(const std::string& relative) const;
  void rebuild_names();

  std::string m_root;
  std::mutex m_mutex;
  std::unordered_map<std::string, std::vector<std::string>> m_paths_by_name;
  std::chrono::steady_clock::time_point m_built_at{};
  bool m_built = false;
};

}  // namespace tolvaren::vault
