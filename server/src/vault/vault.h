#pragma once

#include <chrono>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "events/hub.h"
#include "vault/assets.h"
#include "vault/id_map.h"
#include "vault/watcher.h"

namespace tolvaren::vault {

/// What tells one version of a file from another without reading it.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t mtime_ns = 0;
  std::int64_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

struct NoteRecord {
  std::string id;
  std::string path;
  FileStamp stamp;
  std::string json;  // The vault file record the client reads: id, path, title, content, meta, mtimeMs.
};

struct PutNoteRequest {
  std::string id;
  std::string path;  // Normalised already (normalize_note_path).
  std::string content;
  nlohmann::ordered_json meta = nlohmann::ordered_json::object();
  std::optional<double> base_mtime_ms;
};

/// Vault-relative paths changed on disk by `Vault::rearrange`.
struct TouchedPaths {
  std::set<std::string> files;
  std::set<std::string> folders;  // Created, moved or removed, with their whole subtree.
};

struct PutNoteOutcome {
  bool conflict = false;
  std::string path;
  std::int64_t mtime_ms = 0;
  std::string current_content;  // On a conflict: the body on disk.
};

/// One vault folder: the notes found in it with their ids, kept current by the watcher, and the
/// only writer of its files. Thread-safe: writes and watcher batches are serialised by one lock;
/// readers take the index lock only for as long as it takes to copy what they need.
class Vault {
 public:
  /// Scans `root` (which must exist), opens or creates `.quob/index.db` and starts watching.
  static common::Result<std::unique_ptr<Vault>> open(const std::string& root, events::Hub& hub);
  ~Vault();

  const std::string& root() const { return m_root; }
  std::size_t note_count() const;

  /// The body of GET /api/vault.
  std::string listing_json() const;

  /// Creates, updates, renames or moves the note `request.id`. A file that changed on disk after
  /// `base_mtime_ms` is left alone and reported as a conflict.
  common::Result<PutNoteOutcome> put_note(PutNoteRequest request);

  /// Removes the note's file. An unknown id is not an error: the note is gone either way.
  common::Result<void> remove_note(const std::string& id);

  /// Calls `visit` for every indexed note, under the index's read lock: keep the work small.
  void visit_notes(const std::function<void(const NoteRecord&)>& visit) const;

  /// The vault file record of one note, or nothing for an unknown id.
  std::optional<std::string> note_json(const std::string& id) const;

  /// Runs `change` as the vault's only writer, for work on whole folders that is not a note
  /// write (the trash, attachments). `change` reports the files and folders it touched, also
  /// when it fails halfway; the index takes them in before this returns, as if the watcher had
  /// reported them, so a moved note keeps its id and the listing is current at once.
  common::Result<void> rearrange(const std::function<common::Result<void>(TouchedPaths&)>& change);

  /// Finds the attachments notes refer to.
  AssetResolver& assets() { return m_assets; }

  /// Stops watching and waits for the write under way, if any. Nothing is written afterwards.
  void close();

 private:
  Vault(std::string root, events::Hub& hub, IdMap ids);

  struct Found {
    FileIdentity file;
    FileStamp stamp;
  };
  struct Change {
    enum class Kind { Changed, Removed } kind;
    std::string id;
    std::string json;
  };

  common::Result<void> scan();
  void apply_batch(WatchBatch batch);
  void apply_batch_locked(WatchBatch batch);
  void rescan_after_overflow();
  std::optional<NoteRecord> load_record(const std::string& id, const std::string& path) const;
  void record_ids(const std::vector<NoteRecord>& upserts, const std::vector<std::string>& removed_ids);
  void publish(const std::vector<Change>& changes, bool folders_changed);
  bool path_is_taken(const std::string& path, const std::string& by_id) const;

  std::string m_root;
  events::Hub& m_hub;

  std::mutex m_write_mutex;  // One writer at a time: API writes and watcher batches.
  bool m_closed = false;
  IdMap m_ids;               // Under m_write_mutex.
  struct Removed {
    std::string id;
    std::chrono::steady_clock::time_point at;
  };
  std::map<std::pair<std::uint64_t, std::uint64_t>, Removed> m_recently_removed;  // Under m_write_mutex.

  mutable std::shared_mutex m_index_mutex;
  std::map<std::string, NoteRecord> m_notes_by_path;
  std::unordered_map<std::string, std::string> m_path_by_id;
  std::set<std::string> m_folders;

  AssetResolver m_assets;
  std::unique_ptr<Watcher> m_watcher;
};

}  // namespace tolvaren::vault
