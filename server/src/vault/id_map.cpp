#include "vault/id_map.h"

#include <random>
#include <unordered_map>
#include <unordered_set>

#include "common/text.h"

namespace tolvaren::vault {

using common::Error;
using common::ErrorCode;
using common::Result;

namespace {

struct InodeKey {
  std::uint64_t device;
  std::uint64_t inode;
  bool operator==(const InodeKey&) const = default;
};
struct InodeKeyHash {
  std::size_t operator()(const InodeKey& key) const { return std::hash<std::uint64_t>()(key.inode * 31 + key.device); }
};

Error index_error(sqlite3* db, std::string what) {
  return Error{ErrorCode::Io, std::string(text::kIndexFailed), std::move(what) + ": " + sqlite3_errmsg(db)};
}

}  // namespace

std::vector<std::string> assign_ids(const std::vector<KnownNote>& known, const std::vector<FileIdentity>& found,
                                    const std::function<bool(const std::string&)>& path_exists,
                                    const std::function<std::string()>& new_id) {
  std::vector<std::string> ids(found.size());
  std::vector<bool> claimed(known.size(), false);
  std::unordered_map<std::string, std::size_t> known_by_path;
  std::unordered_multimap<InodeKey, std::size_t, InodeKeyHash> known_by_inode;
  for (std::size_t known_idx = 0; known_idx < known.size(); ++known_idx) {
    known_by_path.emplace(known[known_idx].file.path, known_idx);
    known_by_inode.emplace(InodeKey{known[known_idx].file.device, known[known_idx].file.inode}, known_idx);
  }

  for (std::size_t found_idx = 0; found_idx < found.size(); ++found_idx) {
    auto it = known_by_path.find(found[found_idx].path);
    if (it == known_by_path.end())
      continue;
    const auto& file = known[it->second].file;
    if (file.device == found[found_idx].device && file.inode == found[found_idx].inode) {
      ids[found_idx] = known[it->second].id;
      claimed[it->second] = true;
    }
  }
  for (std::size_t found_idx = 0; found_idx < found.size(); ++found_idx) {
    if (!ids[found_idx].empty())
      continue;
    auto [begin, end] = known_by_inode.equal_range(InodeKey{found[found_idx].device, found[found_idx].inode});
    for (auto it = begin; it != end; ++it) {
      if (claimed[it->second] || path_exists(known[it->second].file.path))
        continue;
      ids[found_idx] = known[it->second].id;
      claimed[it->second] = true;
      break;
    }
  }
  for (std::size_t found_idx = 0; found_idx < found.size(); ++found_idx) {
    if (!ids[found_idx].empty())
      continue;
    auto it = known_by_path.find(found[found_idx].path);
    if (it != known_by_path.end() && !claimed[it->second]) {
      ids[found_idx] = known[it->second].id;
      claimed[it->second] = true;
      continue;
    }
    ids[found_idx] = new_id();
  }
  return ids;
}

std::string make_note_id() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::uint64_t bits = generator();
  std::string id = "n_";
  for (int digit_idx = 0; digit_idx < 16; ++digit_idx) {
    id.push_back(kHex[bits & 0xf]);
    bits >>= 4;
  }
  return id;
}

bool is_valid_note_id(const std::string& id) {
  if (id.empty() || id.size() > 200)
    return false;
  for (unsigned char c : id) {
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
      return false;
  }
  return true;
}

Result<IdMap> IdMap::open(const std::string& database_path) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(database_path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  common::SqliteDb db(raw);
  if (rc != SQLITE_OK)
    return Error{ErrorCode::Io, std::string(text::kIndexFailed), "open " + database_path};
  IdMap map(std::move(db));
  TRY(map.exec("PRAGMA journal_mode=WAL"));
  TRY(map.exec("PRAGMA synchronous=NORMAL"));
  TRY(map.exec("CREATE TABLE IF NOT EXISTS note_ids (id TEXT PRIMARY KEY, path TEXT NOT NULL, "
               "device INTEGER NOT NULL, inode INTEGER NOT NULL)"));
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(map.m_db.get(), "INSERT OR REPLACE INTO note_ids (id, path, device, inode) VALUES (?, ?, ?, ?)",
                         -1, &stmt, nullptr) != SQLITE_OK)
    return index_error(map.m_db.get(), "prepare put");
  map.m_put.reset(stmt);
  if (sqlite3_prepare_v2(map.m_db.get(), "DELETE FROM note_ids WHERE id = ?", -1, &stmt, nullptr) != SQLITE_OK)
    return index_error(map.m_db.get(), "prepare remove");
  map.m_remove.reset(stmt);
  return map;
}

Result<void> IdMap::exec(const char* sql) {
  if (sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    return index_error(m_db.get(), sql);
  return {};
}

Result<std::vector<KnownNote>> IdMap::load() const {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(m_db.get(), "SELECT id, path, device, inode FROM note_ids", -1, &raw, nullptr) != SQLITE_OK)
    return index_error(m_db.get(), "prepare load");
  common::SqliteStmt stmt(raw);
  std::vector<KnownNote> notes;
  while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
    KnownNote note;
    note.id = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    note.file.path = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1));
    note.file.device = static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 2));
    note.file.inode = static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 3));
    notes.push_back(std::move(note));
  }
  return notes;
}

Result<void> IdMap::put(const KnownNote& note) {
  sqlite3_stmt* stmt = m_put.get();
  sqlite3_reset(stmt);
  sqlite3_bind_text(stmt, 1, note.id.c_str(), static_cast<int>(note.id.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 2, note.file.path.c_str(), static_cast<int>(note.file.path.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(stmt, 3, static_cast<sqlite3_int64>(note.file.device));
  sqlite3_bind_int64(stmt, 4, static_cast<sqlite3_int64>(note.file.inode));
  if (sqlite3_step(stmt) != SQLITE_DONE)
    return index_error(m_db.get(), "put " + note.id);
  return {};
}

Result<void> IdMap::remove(const std::string& id) {
  sqlite3_stmt* stmt = m_remove.get();
  sqlite3_reset(stmt);
  sqlite3_bind_text(stmt, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(stmt) != SQLITE_DONE)
    return index_error(m_db.get(), "remove " + id);
  return {};
}

Result<void> IdMap::begin() { return exec("BEGIN"); }
Result<void> IdMap::commit() { return exec("COMMIT"); }

}  // namespace tolvaren::vault
