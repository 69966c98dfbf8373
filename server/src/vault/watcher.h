#pragma once

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>

#include "common/fd.h"
#include "common/result.h"

namespace tolvaren::vault {

/// What changed under the vault since the last batch, as vault-relative paths. Dot files and
/// dot folders are never reported, so the service's temp files and `.quob/` stay quiet.
struct WatchBatch {
  std::set<std::string> files;    // Note files created, written, moved or removed.
  std::set<std::string> folders;  // Folders created, moved or removed: their whole subtree changed.
  bool overflow = false;          // Events were lost; only a rescan can tell what changed.
};

/// Watches every folder of a vault with inotify and hands over batches of changes from its own
/// thread. Events are gathered until the vault has been quiet for a moment; a burst (a checkout
/// touching hundreds of files) is gathered until it ends, so it arrives as one batch.
class Watcher {
 public:
  using Deliver = std::function<void(WatchBatch)>;

  /// Adds the watches now, so that nothing made after this call is missed; delivery starts with
  /// `start`.
  static common::Result<std::unique_ptr<Watcher>> create(std::string root);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  void start(Deliver deliver);
  /// Ends the thread; no batch is delivered after it returns.
  void stop();

 private:
  Watcher(std::string root, common::UniqueFd inotify, common::UniqueFd wake);
  void watch_tree(const std::string& relative);
  void forget_tree(const std::string& relative);
  void run(std::stop_token stop);
  void read_events(WatchBatch& batch);

  std::string m_root;
  common::UniqueFd m_inotify;
  common::UniqueFd m_wake;
  std::unordered_map<int, std::string> m_folder_by_watch;
  Deliver m_deliver;
  std::jthread m_thread;
};

}  // namespace tolvaren::vault
