/*
 * Keeps an in-memory index of the vault's notes in step with the files on disk and tells clients
 * about changes. Opening scans the folder and gives each file an id; after that, changes come from
 * client calls or from watcher batches. Writers hold m_write_mutex for the whole operation and
 * take m_index_mutex only briefly to read or swap index data, so readers are not held up by disk
 * work. A change goes to disk first, then to the index, then to the id database, and is published
 * last. File stamps let the watcher path recognise writes that are already indexed.
 */
#include "vault/vault.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_set>

#include "common/log.h"
#include "common/text.h"
#include "vault/atomic_write.h"
#include "vault/front_matter.h"
#include "vault/paths.h"

namespace tolvaren::vault {

using common::Error;
using common::ErrorCode;
using common::Result;
using Json = nlohmann::ordered_json;

namespace {

// More changes than this in one batch reach the client as one vault-reload.
constexpr std::size_t kReloadThreshold = 48;
// How long a removed note's inode may still hand its id to a file that appears elsewhere (a move
// whose two halves arrived in different batches).
constexpr auto kRemovedGrace = std::chrono::seconds(3);

// Device and inode tell which file it is; mtime and size tell whether its content may have
// changed. The cast comes before the multiplication, so that is done in 64 bits.
FileStamp stamp_from(const struct stat& info) {
  FileStamp stamp;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.mtime_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stamp.size = info.st_size;
  return stamp;
}

// Symlinks, folders and missing files all give nullopt, which callers read as "no note file here".
std::optional<FileStamp> stamp_of(const std::string& absolute) {
  struct stat info {};
  if (::lstat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return stamp_from(info);
}

// Rounds down to the milliseconds clients receive and send back as `base_mtime_ms`. Two writes
// within one millisecond look the same at this precision.
std::int64_t mtime_ms(const FileStamp& stamp) { return stamp.mtime_ns / 1'000'000; }

// A raw board (`.excalidraw`) is JSON: it has no front matter, and its whole text is the content.
bool is_raw_board(std::string_view path) {
  // 11 is the length of ".excalidraw". The ".excalidraw.md" form has 14 characters and is parsed
  // like any other note.
  auto extension = note_extension(path);
  return extension.size() == 11;
}

NoteText note_text_of(std::string_view path, std::string_view text) {
  if (is_raw_board(path))
    return NoteText{Json::object(), std::string(text)};
  return parse_note_text(text);
}

// `_trash/{batch}/…`: a file inside a trash batch.
bool is_trash_path(std::string_view path) {
  // A second slash after the prefix is required: "_trash/b1/x.md" matches, while "_trash/x.md"
  // lies in no batch and does not.
  constexpr std::string_view kTrash = "_trash/";
  return path.substr(0, kTrash.size()) == kTrash && path.find('/', kTrash.size()) != std::string_view::npos;
}

// Builds the JSON that listings and events send as it is. The title comes from the file name, and
// the `trashed` flag is set in this copy alone, so the file's own front matter stays unchanged.
std::string record_json(const std::string& id, const std::string& path, NoteText note, std::int64_t modified_ms) {
  Json record;
  record["id"] = id;
  record["path"] = path;
  record["title"] = title_from_path(path);
  record["content"] = std::move(note.body);
  // Notes inside a trash batch are trashed whatever their front matter says, so the client lists
  // them in its trash and can restore them one by one.
  if (is_trash_path(path) && note.meta.is_object())
    note.meta["trashed"] = true;
  record["meta"] = std::move(note.meta);
  record["mtimeMs"] = modified_ms;
  // Bytes that are not valid UTF-8 are replaced; the default handler would throw, and one badly
  // encoded file would then break the whole operation.
  return record.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_string(const std::string& text) {
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// `files` and `stamps` grow in step, so the same index means the same file in both;
// rescan_after_overflow() relies on that. Results are appended, and nothing already in the
// containers is cleared.
void walk(const std::string& root, const std::string& relative, std::vector<FileIdentity>& files,
          std::vector<FileStamp>& stamps, std::set<std::string>& folders) {
  walk_files(
      root, relative, DotEntries::Skip,
      [&](const std::string& path, const struct stat& info) {
        if (!has_note_extension(last_segment(path)))
          return;
        auto stamp = stamp_from(info);
        files.push_back(FileIdentity{path, stamp.device, stamp.inode});
        stamps.push_back(stamp);
      },
      [&](const std::string& folder) { folders.insert(folder); });
}

// "a/b/c" adds "a", "a/b" and "a/b/c". `folder` must not be empty, or an empty name would enter
// the set.
void add_folder_chain(std::set<std::string>& folders, const std::string& folder) {
  for (std::size_t slash = 0; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    folders.insert(folder.substr(0, slash));
    if (slash == std::string::npos)
      break;
  }
}

// The slash test keeps "ab/x.md" from counting as under "a". A folder is not under itself.
bool is_under(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

// `root` is moved from here, so m_assets is built from m_root; that requires m_root to be declared
// before m_assets in the class.
Vault::Vault(std::string root, events::Hub& hub, IdMap ids)
    : m_root(std::move(root)), m_hub(hub), m_ids(std::move(ids)), m_assets(m_root) {}

// The watcher's callback holds a raw pointer to this object, so the watcher has to be stopped
// before the members are destroyed.
Vault::~Vault() { close(); }

Result<std::unique_ptr<Vault>> Vault::open(const std::string& root, events::Hub& hub) {
  struct stat info {};
  if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Error::from_errno(ErrorCode::Io, std::string(text::kVaultOpenFailed), "stat " + root);
  std::string service_folder = join_path(root, ".quob");
  // Finding the folder already there is the normal case from the second opening on.
  if (::mkdir(service_folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Error::from_errno(ErrorCode::Io, std::string(text::kVaultOpenFailed), "mkdir " + service_folder);
  auto ids = TRY(IdMap::open(join_path(service_folder, "index.db")));
  std::unique_ptr<Vault> vault(new Vault(root, hub, std::move(ids)));
  // Watch before scanning: a change made during the scan then arrives as an event afterwards.
  vault->m_watcher = TRY(Watcher::create(root));
  TRY(vault->scan());
  // Started only once the scan has filled the index, since apply_batch() compares events against
  // it. The raw pointer holds because close() stops the watcher before the vault goes away.
  vault->m_watcher->start([raw = vault.get()](WatchBatch batch) { raw->apply_batch(std::move(batch)); });
  return vault;
}

// The watcher is stopped before the mutex is taken: apply_batch() needs the same mutex, so waiting
// here for a running callback while holding it could block both. Once m_closed is set, the methods
// that change the vault refuse or do nothing.
void Vault::close() {
  if (m_watcher)
    m_watcher->stop();
  std::lock_guard write(m_write_mutex);
  m_closed = true;
}

std::size_t Vault::note_count() const {
  std::shared_lock lock(m_index_mutex);
  return m_notes_by_path.size();
}

// Returns nullopt when the file is gone or cannot be read; callers then leave the note out instead
// of failing.
std::optional<NoteRecord> Vault::load_record(const std::string& id, const std::string& path) const {
  std::string absolute = join_path(m_root, path);
  // Stamp first: a write that lands during the read leaves a newer stamp, and its event reloads.
  auto stamp = stamp_of(absolute);
  if (!stamp)
    return std::nullopt;
  auto text = read_file(absolute);
  if (text.is_error())
    return std::nullopt;
  NoteRecord record;
  record.id = id;
  record.path = path;
  record.stamp = *stamp;
  record.json = record_json(id, path, note_text_of(path, text.value()), mtime_ms(*stamp));
  return record;
}

// Matches the files on disk with the ids stored by an earlier run, then fills the index. Only
// differences are written back to the id database.
Result<void> Vault::scan() {
  std::lock_guard write(m_write_mutex);
  remove_stale_temp_files(m_root);
  std::vector<FileIdentity> files;
  std::vector<FileStamp> stamps;
  std::set<std::string> folders;
  walk(m_root, "", files, stamps, folders);
  // Subfolders are known only after the walk, so their leftovers are cleared in this second step.
  for (auto& folder : folders)
    remove_stale_temp_files(join_path(m_root, folder));

  auto known = TRY(m_ids.load());
  std::unordered_set<std::string> found_paths;
  for (auto& file : files)
    found_paths.insert(file.path);
  // The check for existing paths is answered from the walk and not from the disk, so all decisions
  // rest on the same snapshot.
  auto ids = assign_ids(
      known, files, [&](const std::string& path) { return found_paths.contains(path); }, make_note_id);

  std::vector<NoteRecord> records;
  records.reserve(files.size());
  for (std::size_t file_idx = 0; file_idx < files.size(); ++file_idx) {
    // A file that vanished since the walk gets no record, and if its id was a known one it ends up
    // among the removed ids below.
    if (auto record = load_record(ids[file_idx], files[file_idx].path))
      records.push_back(std::move(*record));
  }

  // Holds pointers into `known`, which must not be resized or moved while this map is in use.
  std::unordered_map<std::string, const KnownNote*> known_by_id;
  for (auto& note : known)
    known_by_id.emplace(note.id, &note);
  std::vector<std::string> removed_ids;
  std::unordered_set<std::string> kept_ids;
  for (auto& record : records)
    kept_ids.insert(record.id);
  for (auto& note : known) {
    if (!kept_ids.contains(note.id))
      removed_ids.push_back(note.id);
  }
  // Holds whole records in spite of its name: those with a new id, or whose path, inode or device
  // differs from what the database has. A note edited in place needs no database write, since only
  // its identity is stored.
  std::vector<NoteRecord> changed_ids;
  for (auto& record : records) {
    auto it = known_by_id.find(record.id);
    if (it == known_by_id.end() || it->second->file.path != record.path || it->second->file.inode != record.stamp.inode ||
        it->second->file.device != record.stamp.device)
      changed_ids.push_back(record);
  }
  // Must run before the loop below, which moves the records out of `records`.
  record_ids(changed_ids, removed_ids);

  std::unique_lock lock(m_index_mutex);
  m_folders = std::move(folders);
  for (auto& record : records) {
    m_path_by_id[record.id] = record.path;
    // The key is copied out first because the record is moved away in the same call.
    std::string path = record.path;
    m_notes_by_path.emplace(std::move(path), std::move(record));
  }
  return {};
}

// Puts all removals and updates into one transaction. Errors are logged and not returned, because
// by now the files and the client's change are already settled. If the transaction cannot begin,
// nothing is written; a single failed statement does not stop the others.
void Vault::record_ids(const std::vector<NoteRecord>& upserts, const std::vector<std::string>& removed_ids) {
  if (upserts.empty() && removed_ids.empty())
    return;
  auto report = [](const common::Error& error) { common::log_line("id 索引写入失败：" + error.detail); };
  if (auto begun = m_ids.begin(); begun.is_error())
    return report(begun.error());
  for (auto& id : removed_ids) {
    if (auto removed = m_ids.remove(id); removed.is_error())
      report(removed.error());
  }
  for (auto& record : upserts) {
    auto put = m_ids.put(KnownNote{record.id, FileIdentity{record.path, record.stamp.device, record.stamp.inode}});
    if (put.is_error())
      report(put.error());
  }
  if (auto committed = m_ids.commit(); committed.is_error())
    report(committed.error());
}

// Joins the JSON already stored in each record, so no file is read or parsed for a listing. The
// shared lock is held throughout, which gives notes and folders from the same moment.
std::string Vault::listing_json() const {
  std::shared_lock lock(m_index_mutex);
  // An estimate to avoid repeated growth. Escaped characters can make the text longer, and the
  // string then simply grows.
  std::size_t size = 64 + m_root.size();
  for (auto& [path, record] : m_notes_by_path)
    size += record.json.size() + 1;
  for (auto& folder : m_folders)
    size += folder.size() + 4;
  std::string body;
  body.reserve(size);
  body += "{\"vault\":";
  body += json_string(m_root);
  body += ",\"files\":[";
  bool first = true;
  for (auto& [path, record] : m_notes_by_path) {
    if (!first)
      body.push_back(',');
    first = false;
    body += record.json;
  }
  body += "],\"folders\":[";
  first = true;
  for (auto& folder : m_folders) {
    // The trash's batch folders are no folders of the user's tree; their notes are listed.
    if (is_in_trash(folder))
      continue;
    if (!first)
      body.push_back(',');
    first = false;
    body += json_string(folder);
  }
  body += "]}";
  return body;
}

// The note `by_id` does not block its own path. A path missing from the index is still looked up
// on disk, so folders, symlinks and files the index does not hold count as taken too.
bool Vault::path_is_taken(const std::string& path, const std::string& by_id) const {
  {
    // The inner scope releases the lock before the disk is touched.
    std::shared_lock lock(m_index_mutex);
    auto it = m_notes_by_path.find(path);
    if (it != m_notes_by_path.end())
      return it->second.id != by_id;
  }
  struct stat info {};
  return ::lstat(join_path(m_root, path).c_str(), &info) == 0;
}

// Saves a note and, if the path differs, renames it. The steps are: find the current file by id,
// check for a conflict, choose a free target, write, delete the old file, then update index,
// database and clients. The outcome carries the path really used, which may differ from the one
// requested.
Result<PutNoteOutcome> Vault::put_note(PutNoteRequest request) {
  std::lock_guard write(m_write_mutex);
  if (m_closed)
    return Error{ErrorCode::Unavailable, std::string(text::kShuttingDown), "vault closed"};
  if (!is_valid_note_id(request.id))
    return Error{ErrorCode::BadRequest, std::string(text::kIdInvalid), "id"};

  // Copied out so that the index lock is not held during disk work. The write mutex keeps the path
  // current, since the other methods that change the index take it too.
  std::optional<std::string> current_path;
  {
    std::shared_lock lock(m_index_mutex);
    if (auto it = m_path_by_id.find(request.id); it != m_path_by_id.end())
      current_path = it->second;
  }
  std::string current_text;
  bool current_exists = false;
  if (current_path) {
    std::string absolute = join_path(m_root, *current_path);
    if (auto stamp = stamp_of(absolute)) {
      auto text = TRY(read_file(absolute));
      current_exists = true;
      // With base 1000 and a file at 1005 nothing is written, and the text on disk goes back to
      // the client. Equal times pass, and without a base the file is overwritten unchecked.
      if (request.base_mtime_ms && static_cast<double>(mtime_ms(*stamp)) > *request.base_mtime_ms) {
        PutNoteOutcome conflict;
        conflict.conflict = true;
        conflict.path = *current_path;
        conflict.mtime_ms = mtime_ms(*stamp);
        conflict.current_content = note_text_of(*current_path, text).body;
        return conflict;
      }
      current_text = std::move(text);
    }
  }

  std::string target = request.path;
  // A plain save to the note's own path skips this search. For a new or renamed note, "Plan.md"
  // becomes "Plan 2.md" if another note or any other entry holds that name.
  if (!current_exists || target != *current_path)
    target = free_name(target, [&](const std::string& path) { return path_is_taken(path, request.id); });
  TRY(ensure_folders(m_root, parent_of(target)));

  // A raw board is written exactly as sent, and `request.meta` is not used for it. Other notes are
  // composed from the old text, the new meta and the new content; `current_text` is empty when no
  // file existed.
  std::string text = is_raw_board(target) ? request.content
                                          : compose_note_text(current_text, request.meta, request.content);
  std::string absolute = join_path(m_root, target);
  TRY(write_file_atomically(absolute, text));
  // The old file goes only after the new one is written, so a failure in between leaves two copies
  // rather than none. Failing to delete it is logged and the save still succeeds.
  if (current_exists && target != *current_path) {
    std::string old_absolute = join_path(m_root, *current_path);
    if (::unlink(old_absolute.c_str()) != 0 && errno != ENOENT)
      common::log_line("改名后没能删除旧文件：" + *current_path);
    [[maybe_unused]] auto synced = fsync_directory(join_path(m_root, parent_of(*current_path)));
  }

  // Taken after the write, so the index holds the stamp the watcher will see. apply_batch_locked()
  // finds both equal and drops the event for this write.
  auto stamp = stamp_of(absolute);
  if (!stamp)
    return Error{ErrorCode::Io, std::string(text::kWriteFailed), "stat after write " + absolute};
  NoteRecord record;
  record.id = request.id;
  record.path = target;
  record.stamp = *stamp;
  // Built by parsing the text just written, so the client gets the same record a later reload
  // would produce.
  record.json = record_json(request.id, target, note_text_of(target, text), mtime_ms(*stamp));
  std::string event_json = record.json;
  {
    std::unique_lock lock(m_index_mutex);
    if (current_path) {
      auto old = m_notes_by_path.find(*current_path);
      // The old entry is removed only if it still belongs to this note, not to another that has
      // taken the path.
      if (old != m_notes_by_path.end() && old->second.id == request.id)
        m_notes_by_path.erase(old);
    }
    m_path_by_id[request.id] = target;
    // Folders made for this write are the client's own; they need no folders-changed.
    if (auto folder = parent_of(target); !folder.empty())
      add_folder_chain(m_folders, folder);
    m_notes_by_path.insert_or_assign(target, record);
  }
  // The index lock is already released here, but the write mutex is still held, so events leave in
  // the same order as the changes they report.
  record_ids({record}, {});
  m_hub.publish("note-changed", event_json);

  PutNoteOutcome outcome;
  outcome.path = target;
  outcome.mtime_ms = mtime_ms(*stamp);
  return outcome;
}

// Deletes the file for good and forgets the id. An unknown id succeeds without an event, so a
// repeated request does no harm.
Result<void> Vault::remove_note(const std::string& id) {
  std::lock_guard write(m_write_mutex);
  if (m_closed)
    return Error{ErrorCode::Unavailable, std::string(text::kShuttingDown), "vault closed"};
  std::string path;
  {
    std::shared_lock lock(m_index_mutex);
    auto it = m_path_by_id.find(id);
    if (it == m_path_by_id.end())
      return {};
    path = it->second;
  }
  std::string absolute = join_path(m_root, path);
  // A file that is already gone is no error: the index, the database and the clients still have to
  // drop the note.
  if (::unlink(absolute.c_str()) != 0 && errno != ENOENT)
    return Error::from_errno(ErrorCode::Io, std::string(text::kDeleteFailed), "unlink " + absolute);
  [[maybe_unused]] auto synced = fsync_directory(join_path(m_root, parent_of(path)));
  {
    std::unique_lock lock(m_index_mutex);
    m_path_by_id.erase(id);
    m_notes_by_path.erase(path);
  }
  record_ids({}, {id});
  m_hub.publish("note-removed", Json{{"id", id}}.dump());
  return {};
}

// 48 changes go out one by one, 49 become a single reload. The early return also leaves out
// folders-changed, since a reload covers the folders as well.
void Vault::publish(const std::vector<Change>& changes, bool folders_changed) {
  if (changes.size() > kReloadThreshold) {
    m_hub.publish("vault-reload", "{}");
    return;
  }
  for (auto& change : changes) {
    if (change.kind == Change::Kind::Changed)
      m_hub.publish("note-changed", change.json);
    else
      m_hub.publish("note-removed", Json{{"id", change.id}}.dump());
  }
  if (folders_changed)
    m_hub.publish("folders-changed", "{}");
}

// `visit` runs under the shared index lock, so it must be quick and must not call anything that
// changes the index, which would wait for that same lock. The record reference should not be kept
// after the call.
void Vault::visit_notes(const std::function<void(const NoteRecord&)>& visit) const {
  std::shared_lock lock(m_index_mutex);
  for (auto& [path, record] : m_notes_by_path)
    visit(record);
}

std::optional<std::string> Vault::note_json(const std::string& id) const {
  std::shared_lock lock(m_index_mutex);
  auto path = m_path_by_id.find(id);
  if (path == m_path_by_id.end())
    return std::nullopt;
  auto note = m_notes_by_path.find(path->second);
  if (note == m_notes_by_path.end())
    return std::nullopt;
  return note->second.json;
}

// Lets a caller move files itself and then brings the index up to date from the paths it lists.
// `change` runs with the write mutex held, so it must not call put_note(), remove_note() or
// rearrange(), which lock it again.
Result<void> Vault::rearrange(const std::function<Result<void>(TouchedPaths&)>& change) {
  std::lock_guard write(m_write_mutex);
  if (m_closed)
    return Error{ErrorCode::Unavailable, std::string(text::kShuttingDown), "vault closed"};
  TouchedPaths touched;
  auto outcome = change(touched);
  // The index is updated even when `change` failed, because some files may have moved before the
  // error. The error itself is still returned at the end.
  WatchBatch batch;
  // Only note files are indexed; attachments among the touched files are left to their owner.
  for (auto& file : touched.files) {
    auto name = last_segment(file);
    if (has_note_extension(name) && name.front() != '.')
      batch.files.insert(file);
  }
  batch.folders = std::move(touched.folders);
  apply_batch_locked(std::move(batch));
  m_assets.forget_names();
  return outcome;
}

// Entry point for the watcher. A batch that arrives after close() is dropped.
void Vault::apply_batch(WatchBatch batch) {
  std::lock_guard write(m_write_mutex);
  if (m_closed)
    return;
  apply_batch_locked(std::move(batch));
}

// Expects m_write_mutex to be held. It gathers the candidate paths, compares their stamps with the
// index, settles an id for each new or changed file, and then updates index, database and clients.
// The disk decides what happened; the batch only says where to look.
void Vault::apply_batch_locked(WatchBatch batch) {
  if (batch.overflow)
    return rescan_after_overflow();

  std::set<std::string> touched = std::move(batch.files);
  std::set<std::string> folders;
  {
    std::shared_lock lock(m_index_mutex);
    // Edited as a copy and moved back at the end, so readers do not see a half-updated folder set.
    folders = m_folders;
    for (auto& folder : batch.folders) {
      // The map is sorted, so all paths that begin with "folder/" lie side by side and the loop
      // can stop at the first that does not. Adding them lets notes be noticed whose folder was
      // moved or deleted as a whole.
      for (auto it = m_notes_by_path.lower_bound(folder + "/"); it != m_notes_by_path.end() && is_under(it->first, folder);
           ++it)
        touched.insert(it->first);
    }
  }
  bool folders_changed = false;
  for (auto& folder : batch.folders) {
    struct stat info {};
    if (::lstat(join_path(m_root, folder).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      std::vector<FileIdentity> files;
      std::vector<FileStamp> stamps;
      std::set<std::string> inner;
      // The walk reports only folders below its start, so the start itself is added by hand.
      inner.insert(folder);
      walk(m_root, folder, files, stamps, inner);
      for (auto& file : files)
        touched.insert(file.path);
      // insert() has to stand on the left: with the flag first, the short circuit would skip every
      // insert after the first new folder.
      for (auto& name : inner)
        folders_changed = folders.insert(name).second || folders_changed;
      continue;
    }
    for (auto it = folders.lower_bound(folder); it != folders.end() && (*it == folder || is_under(*it, folder));) {
      it = folders.erase(it);
      folders_changed = true;
    }
  }

  struct Indexed {
    std::string id;
    FileStamp stamp;
  };
  // `gone` holds notes the index knows but the disk no longer has, `present` the files that are
  // new or changed, and `indexed_at` what the index held for the touched paths before this batch.
  std::map<std::string, Indexed> gone;
  std::vector<std::pair<std::string, FileStamp>> present;
  std::map<std::string, Indexed> indexed_at;
  {
    std::shared_lock lock(m_index_mutex);
    for (auto& path : touched) {
      auto it = m_notes_by_path.find(path);
      if (it != m_notes_by_path.end())
        indexed_at.emplace(path, Indexed{it->second.id, it->second.stamp});
    }
  }
  for (auto& path : touched) {
    auto stamp = stamp_of(join_path(m_root, path));
    auto indexed = indexed_at.find(path);
    if (!stamp) {
      if (indexed != indexed_at.end())
        gone.emplace(path, indexed->second);
      continue;
    }
    if (indexed != indexed_at.end() && indexed->second.stamp == *stamp)
      continue;  // The service's own write, or a touch that changed nothing we track.
    present.emplace_back(path, *stamp);
  }

  auto now = std::chrono::steady_clock::now();
  // The steady clock keeps the grace period right when the system time is changed.
  std::erase_if(m_recently_removed, [&](const auto& entry) { return now - entry.second.at > kRemovedGrace; });

  std::vector<Change> changes;
  std::vector<NoteRecord> upserts;
  std::vector<std::string> removed_ids;
  std::unordered_set<std::string> claimed;
  // Tries four sources for the id in turn: a note that vanished in this batch with the same inode,
  // the note already at this path, a recently removed note with the same inode, and last a new id.
  for (auto& [path, stamp] : present) {
    std::string id;
    for (auto& [gone_path, gone_note] : gone) {
      // If "a.md" with inode 7 is renamed to "b.md", `gone` holds "a.md" and the new file shows
      // inode 7, so the id moves along. `claimed` stops two hard links to one inode from both
      // getting it.
      if (!claimed.contains(gone_note.id) && gone_note.stamp.inode == stamp.inode && gone_note.stamp.device == stamp.device) {
        id = gone_note.id;
        break;
      }
    }
    auto indexed = indexed_at.find(path);
    // The path keeps its id when the content changed or an editor replaced the file, which gives
    // it a different inode.
    if (id.empty() && indexed != indexed_at.end())
      id = indexed->second.id;
    if (id.empty()) {
      auto removed = m_recently_removed.find({stamp.device, stamp.inode});
      if (removed != m_recently_removed.end()) {
        std::shared_lock lock(m_index_mutex);
        // The id may have come back into the index in the meantime; it is then not reused, as two
        // files would share it.
        if (!m_path_by_id.contains(removed->second.id))
          id = removed->second.id;
      }
      if (!id.empty())
        m_recently_removed.erase(removed);
    }
    if (id.empty())
      id = make_note_id();
    auto record = load_record(id, path);
    if (!record)
      continue;
    // Marked only after the record has loaded. If the file vanished again, the note it matched in
    // `gone` stays unclaimed and is reported as removed below.
    claimed.insert(id);
    if (indexed != indexed_at.end() && indexed->second.id != id) {
      // Another file was moved over this one: the note that lived here is gone.
      removed_ids.push_back(indexed->second.id);
      changes.push_back(Change{Change::Kind::Removed, indexed->second.id, {}});
    }
    changes.push_back(Change{Change::Kind::Changed, id, record->json});
    upserts.push_back(std::move(*record));
  }
  for (auto& [path, note] : gone) {
    if (claimed.contains(note.id))
      continue;
    removed_ids.push_back(note.id);
    changes.push_back(Change{Change::Kind::Removed, note.id, {}});
    // Remembered by device and inode, so a later batch can give the id back if the file turns up
    // elsewhere in time.
    m_recently_removed[{note.stamp.device, note.stamp.inode}] = Removed{note.id, now};
  }

  {
    // Removals and updates happen under one exclusive lock, so readers see the index either before
    // or after the whole batch.
    std::unique_lock lock(m_index_mutex);
    for (auto& id : removed_ids) {
      auto it = m_path_by_id.find(id);
      if (it == m_path_by_id.end())
        continue;
      auto note = m_notes_by_path.find(it->second);
      // The id check leaves the entry alone if another note has taken over the path.
      if (note != m_notes_by_path.end() && note->second.id == id)
        m_notes_by_path.erase(note);
      m_path_by_id.erase(it);
    }
    for (auto& record : upserts) {
      auto previous = m_path_by_id.find(record.id);
      // After a move the entry at the old path has to go, or the note would be listed twice.
      if (previous != m_path_by_id.end() && previous->second != record.path) {
        auto note = m_notes_by_path.find(previous->second);
        if (note != m_notes_by_path.end() && note->second.id == record.id)
          m_notes_by_path.erase(note);
      }
      m_path_by_id[record.id] = record.path;
      m_notes_by_path.insert_or_assign(record.path, record);
    }
    m_folders = std::move(folders);
  }
  // Clients are told after the index is updated, so a client that asks again on an event gets the
  // new state.
  record_ids(upserts, removed_ids);
  publish(changes, folders_changed);
}

// Runs when the watcher lost events and the batch can no longer be trusted to be complete. Like
// scan(), it walks the whole vault, but it takes the known ids from memory instead of the
// database. It expects m_write_mutex to be held.
void Vault::rescan_after_overflow() {
  std::vector<FileIdentity> files;
  std::vector<FileStamp> stamps;
  std::set<std::string> folders;
  walk(m_root, "", files, stamps, folders);
  std::vector<KnownNote> known;
  std::map<std::string, NoteRecord> previous;
  {
    std::shared_lock lock(m_index_mutex);
    // A full copy, so files can be read without the index lock while readers go on using the old
    // index.
    previous = m_notes_by_path;
  }
  for (auto& [path, record] : previous)
    known.push_back(KnownNote{record.id, FileIdentity{path, record.stamp.device, record.stamp.inode}});
  std::unordered_set<std::string> found_paths;
  for (auto& file : files)
    found_paths.insert(file.path);
  auto ids = assign_ids(
      known, files, [&](const std::string& path) { return found_paths.contains(path); }, make_note_id);

  std::map<std::string, NoteRecord> notes;
  std::vector<NoteRecord> upserts;
  for (std::size_t file_idx = 0; file_idx < files.size(); ++file_idx) {
    auto old = previous.find(files[file_idx].path);
    // Same path, id and stamp mean the stored record is still right, so the file is not read
    // again.
    if (old != previous.end() && old->second.id == ids[file_idx] && old->second.stamp == stamps[file_idx]) {
      notes.emplace(old->first, old->second);
      continue;
    }
    if (auto record = load_record(ids[file_idx], files[file_idx].path)) {
      upserts.push_back(*record);
      notes.emplace(record->path, std::move(*record));
    }
  }
  std::unordered_set<std::string> kept;
  std::unordered_map<std::string, std::string> path_by_id;
  for (auto& [path, record] : notes) {
    kept.insert(record.id);
    path_by_id[record.id] = path;
  }
  std::vector<std::string> removed_ids;
  for (auto& note : known) {
    if (!kept.contains(note.id))
      removed_ids.push_back(note.id);
  }
  {
    // Notes, ids and folders are replaced together, so no reader can pair a new path with an old
    // note.
    std::unique_lock lock(m_index_mutex);
    m_notes_by_path = std::move(notes);
    m_path_by_id = std::move(path_by_id);
    m_folders = std::move(folders);
  }
  record_ids(upserts, removed_ids);
  common::log_line("文件监视事件过多，已重新扫描知识库");
  // One reload replaces single events here, as no list of changes is built for clients.
  m_hub.publish("vault-reload", "{}");
}

}  // namespace tolvaren::vault
