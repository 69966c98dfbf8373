#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/sqlite.h"

namespace tolvaren::vault {

/// Where a file is, and which file it is: device and inode survive a rename, the path does not.
struct FileIdentity {
  std::string path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

struct KnownNote {
  std::string id;
  FileIdentity file;
};

/// Gives each file found on a scan an id, reusing the ids the vault knew:
/// 1. same path and same inode: the same note;
/// 2. same inode, and the known path is gone: the note was moved or renamed outside;
/// 3. same path: the file was replaced, as editors that save through a rename do;
/// 4. otherwise a new id, so a copy never shares its original's id.
/// `path_exists` says whether a known path still holds a file.
std::vector<std::string> assign_ids(const std::vector<KnownNote>& known, const std::vector<FileIdentity>& found,
                                    const std::function<bool(const std::string&)>& path_exists,
                                    const std::function<std::string()>& new_id);

/// A fresh note id: "n_" and 16 hex digits.
std::string make_note_id();

/// True for ids the service may store: 1 to 200 printable characters without `/` or `\`.
bool is_valid_note_id(const std::string& id);

/// The id of every note, kept in `{vault}/.quob/index.db` so ids outlive the process.
/// Used under the vault's write lock only; one thread at a time.
class IdMap {
 public:
  static common::Result<IdMap> open(const std::string& database_path);

  common::Result<std::vector<KnownNote>> load() const;
  common::Result<void> put(const KnownNote& note);
  common::Result<void> remove(const std::string& id);
  common::Result<void> begin();
  common::Result<void> commit();

 private:
  explicit IdMap(common::SqliteDb db) : m_db(std::move(db)) {}
  common::Result<void> exec(const char* sql);

  common::SqliteDb m_db;
  common::SqliteStmt m_put;
  common::SqliteStmt m_remove;
};

}  // namespace tolvaren::vault
