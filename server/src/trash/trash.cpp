/*
 * Moves folders and attachments into batch folders inside the vault, lists them, puts them back
 * and deletes them. Content keeps its vault-relative path below the batch folder, and restoring
 * reads the target from that path; the JSON record only supplies the label and time for listings.
 * Changes to the disk run in a callback given to `vault.rearrange`, which notes the affected paths
 * in `touched`. Hub events go out after that call has returned, so listeners are told once the
 * change is done. Counts are taken from the disk each time a batch is read.
 */
#include "trash/trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <random>

#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/text.h"
#include "trash/file_tree.h"
#include "vault/atomic_write.h"
#include "vault/paths.h"

namespace tolvaren::trash {

using common::Error;
using common::ErrorCode;
using common::Result;
using Json = nlohmann::ordered_json;
using vault::DotEntries;
using vault::is_in_trash;
using vault::kTrashFolder;
using vault::last_segment;
using vault::walk_files;

namespace {

// Inside each batch: where the batch came from. A dot file, so the listing and the watcher skip it.
constexpr std::string_view kBatchRecord = ".batch.json";

// File names on Linux need not be valid UTF-8, and the default handler would throw on such bytes;
// `replace` substitutes them instead.
std::string dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The result is relative to the vault; join it with the root before passing it to a system call.
std::string batch_folder(std::string_view id) { return std::string(kTrashFolder) + "/" + std::string(id); }

// An id becomes one path component, so a slash is refused, and the ban on a leading dot also rules
// out "." and "..". Generated ids have 20 characters, well under the limit of 80.
bool is_valid_batch_id(std::string_view id) {
  if (id.empty() || id.size() > 80 || id.front() == '.')
    return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
  });
}

std::string iso_now() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The remainder is the part within the current second; 5 is printed as "005". The fixed width
  // lets `list_batches` order these strings by time with a plain comparison.
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc {};
  ::gmtime_r(&seconds, &utc);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return buffer;
}

// "20261222-051300-3fa9": sorts by time, and the random tail keeps two batches of one second apart.
std::string new_batch_id() {
  std::time_t seconds = std::time(nullptr);
  std::tm utc {};
  ::gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  // One generator per thread, seeded on first use, so calls from different threads share no state.
  static thread_local std::mt19937 random{std::random_device{}()};
  char tail[8];
  // The mask keeps 16 bits, which is at most four hex digits and fits the buffer with its
  // terminator.
  std::snprintf(tail, sizeof tail, "%04x", static_cast<unsigned>(random() & 0xffff));
  return std::string(stamp) + "-" + tail;
}

// Uses lstat, so a link whose target is missing still counts as a taken name.
bool exists(const std::string& absolute) {
  struct stat info {};
  return ::lstat(absolute.c_str(), &info) == 0;
}

// Adds to the counters already in `batch`. A note counts in both `files` and `notes`; the batch
// record is a dot file and is left out.
void count_files(const std::string& root, const std::string& relative, Batch& batch) {
  walk_files(root, relative, DotEntries::Skip, [&](const std::string& path, const struct stat&) {
    ++batch.files;
    if (vault::has_note_extension(last_segment(path)))
      ++batch.notes;
  });
}

// Does not report failure: a record that is absent, malformed or of the wrong type leaves fields
// at their defaults, and the id then stands in for the original path.
Batch read_batch(const std::string& root, const std::string& id) {
  Batch batch;
  batch.id = id;
  std::string folder = batch_folder(id);
  auto text = vault::read_file(vault::join_path(root, folder + "/" + std::string(kBatchRecord)));
  if (!text.is_error()) {
    try {
      auto record = Json::parse(text.value());
      batch.original_path = record.value("originalPath", "");
      batch.created_at = record.value("createdAt", "");
    } catch (const std::exception&) {
    }
  }
  // A batch made by hand or by another tool: name it after what it holds.
  if (batch.original_path.empty())
    batch.original_path = id;
  // Counting the disk rather than storing totals in the record keeps the numbers right after
  // single files have left the batch.
  count_files(root, folder, batch);
  return batch;
}

Result<void> write_batch_record(const std::string& root, const std::string& id, const std::string& original_path,
                                std::string_view kind) {
  Json record = {{"originalPath", original_path}, {"kind", kind}, {"createdAt", iso_now()}};
  return vault::write_file_atomically(vault::join_path(root, batch_folder(id) + "/" + std::string(kBatchRecord)),
                                      dump(record) + "\n");
}

// A fresh batch folder with its record; returns the batch id.
Result<std::string> make_batch(const std::string& root, const std::string& original_path, std::string_view kind) {
  // Creates the trash folder on first use, or again after `empty_trash` has removed it.
  TRY(vault::ensure_folders(root, kTrashFolder));
  std::string id = new_batch_id();
  // The id has a resolution of one second plus 16 random bits, so a collision is possible; a new
  // id is drawn until the name is free.
  while (exists(vault::join_path(root, batch_folder(id))))
    id = new_batch_id();
  TRY(vault::ensure_folders(root, batch_folder(id)));
  // The record is written before the caller moves content in, so the origin is on disk by the time
  // the batch holds files.
  TRY(write_batch_record(root, id, original_path, kind));
  return id;
}

// Returns ids in directory order, unsorted. A trash folder that does not exist yields an empty
// list.
std::vector<std::string> batch_ids(const std::string& root) {
  std::vector<std::string> ids;
  DIR* dir = ::opendir(vault::join_path(root, kTrashFolder).c_str());
  if (!dir)
    return ids;
  while (auto* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.front() == '.')
      continue;
    struct stat info {};
    // Folders whose name `checked_batch` would refuse are not listed, since they could be neither
    // restored nor deleted by id. A link to a folder is not a batch either.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
        is_valid_batch_id(name))
      ids.push_back(name);
  }
  ::closedir(dir);
  return ids;
}

// Dot files are included here, unlike in `count_files`: a batch holding just ".hidden" reports
// zero files but must not be pruned as empty.
bool holds_regular_files(const std::string& root, const std::string& relative) {
  bool found = false;
  walk_files(root, relative, DotEntries::Include, [&](const std::string& path, const struct stat&) {
    if (last_segment(path) != kBatchRecord)
      found = true;
  });
  return found;
}

// Validates the id before building a path from it, then returns the vault-relative folder. Callers
// run this inside `rearrange`, next to the change that relies on it.
Result<std::string> checked_batch(const std::string& root, std::string_view id) {
  if (!is_valid_batch_id(id))
    return Error{ErrorCode::BadRequest, std::string(text::kTrashBatchInvalid), "batch " + std::string(id)};
  std::string folder = batch_folder(id);
  struct stat info {};
  if (::lstat(vault::join_path(root, folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return Error{ErrorCode::NotFound, std::string(text::kTrashBatchMissing), "batch " + std::string(id)};
  return folder;
}

std::string common_folder(const std::vector<std::string>& paths) {
  if (paths.empty())
    return {};
  std::string common = vault::parent_of(paths.front());
  for (auto& path : paths) {
    // The slash test stops partial names from matching. With "a/b/x.png" and "a/bc/y.png",
    // `common` starts as "a/b"; the second path begins with those characters but has "c" next, so
    // it shrinks to "a". Files with no shared folder give an empty string.
    while (!common.empty() && !(path.size() > common.size() && path.compare(0, common.size(), common) == 0 &&
                                path[common.size()] == '/'))
      common = vault::parent_of(common);
  }
  return common;
}

void announce(events::Hub& hub, bool assets_moved) {
  hub.publish("trash-changed", "{}");
  if (assets_moved)
    hub.publish("asset-changed", "{}");
}

// Moves `source` (vault-relative, a file or a folder) back to `target`, merging into folders that
// exist again and renaming files whose name is taken.
void restore_entry(const std::string& root, const std::string& source, const std::string& target, RestoreResult& result,
                   vault::TouchedPaths& touched, std::vector<std::string>& failed) {
  std::string from = vault::join_path(root, source);
  struct stat info {};
  if (::lstat(from.c_str(), &info) != 0)
    return;
  std::string to = vault::join_path(root, target);
  struct stat existing {};
  // A link at the target counts as taken, even a dangling one.
  bool taken = ::lstat(to.c_str(), &existing) == 0;
  // Two real folders are merged entry by entry. The source folder itself stays behind, and
  // `restore_batch` clears it away afterwards.
  if (S_ISDIR(info.st_mode) && taken && S_ISDIR(existing.st_mode)) {
    // Names are collected first because the recursion moves entries out of the folder being read.
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(from.c_str())) {
      while (auto* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
          names.push_back(name);
      }
      ::closedir(dir);
    }
    for (auto& name : names)
      restore_entry(root, source + "/" + name, target + "/" + name, result, touched, failed);
    return;
  }
  std::string destination = target;
  // Also covers a file meeting a folder of the same name, or the reverse: the incoming entry takes
  // the new name.
  if (taken)
    destination = restored_name(target, [&](const std::string& path) { return exists(vault::join_path(root, path)); });
  // Counted as the batch counts its files: dot files travel along but are not reported.
  Batch moved;
  // Must be counted before the move, while `source` still exists.
  if (S_ISDIR(info.st_mode))
    count_files(root, source, moved);
  else if (last_segment(source).front() != '.')
    moved.files = 1;
  // The original parent folders may be gone by now. A failure is recorded and the function
  // returns, so the caller goes on with the remaining entries.
  if (auto made = vault::ensure_folders(root, vault::parent_of(destination)); made.is_error()) {
    failed.push_back(target);
    common::log_line("恢复时没能建立文件夹：" + made.error().detail);
    return;
  }
  // If the chosen name gets taken after the check above, the move fails and the entry stays in the
  // batch instead of overwriting.
  if (auto renamed = move_without_replacing(from, vault::join_path(root, destination)); renamed.is_error()) {
    failed.push_back(target);
    common::log_line("恢复失败：" + renamed.error().detail);
    return;
  }
  result.restored += moved.files;
  if (taken && moved.files > 0)
    result.renamed.push_back(destination);
  // Both ends are recorded: the place the entry left and the place it arrived.
  if (S_ISDIR(info.st_mode)) {
    touched.folders.insert(source);
    touched.folders.insert(destination);
  } else {
    touched.files.insert(source);
    touched.files.insert(destination);
    if (auto parent = vault::parent_of(destination); !parent.empty())
      touched.folders.insert(parent);
  }
}

}  // namespace

std::string batch_json(const Batch& batch) {
  Json record = {{"id", batch.id},
                 {"originalPath", batch.original_path},
                 {"files", batch.files},
                 {"notes", batch.notes},
                 {"createdAt", batch.created_at}};
  return dump(record);
}

Result<std::vector<Batch>> list_batches(vault::Vault& vault) {
  const std::string& root = vault.root();
  std::vector<Batch> batches;
  std::vector<std::string> emptied;
  for (auto& id : batch_ids(root)) {
    // Reading comes first and pruning is deferred, so a listing with nothing to prune does not
    // call `rearrange`.
    if (!holds_regular_files(root, batch_folder(id))) {
      emptied.push_back(id);
      continue;
    }
    batches.push_back(read_batch(root, id));
  }
  if (!emptied.empty()) {
    auto pruned = vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
      for (auto& id : emptied) {
        // Checked again inside the callback, because files may have arrived since the first look.
        if (holds_regular_files(root, batch_folder(id)))
          continue;
        touched.folders.insert(batch_folder(id));
        TRY(remove_tree(vault::join_path(root, batch_folder(id))));
      }
      return {};
    });
    // A failed cleanup is only logged; the batches already read are still returned.
    if (pruned.is_error())
      common::log_line("清理空的回收站批次失败：" + pruned.error().detail);
  }
  // Times are compared as text, newest first. A batch without a record has an empty time and sorts
  // last; equal times fall back to the id, descending.
  std::sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
    if (a.created_at != b.created_at)
      return a.created_at > b.created_at;
    return a.id > b.id;
  });
  return batches;
}

// Success does not mean that a batch was made. A blocked folder returns with `kept` and `blocking`
// filled, an empty one is removed with `batch` unset, so callers must look at the fields.
Result<FolderTrashResult> trash_folder(vault::Vault& vault, events::Hub& hub, std::string_view raw_path) {
  auto path = TRY(vault::normalize_vault_path(raw_path));
  if (is_in_trash(path))
    return Error{ErrorCode::BadRequest, std::string(text::kTrashInsideTrash), "folder " + path};
  const std::string& root = vault.root();
  FolderTrashResult result;
  auto outcome = vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
    std::string absolute = vault::join_path(root, path);
    struct stat info {};
    if (::lstat(absolute.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      return Error{ErrorCode::NotFound, std::string(text::kTrashFolderMissing), "folder " + path};
    // The folder must be the vault's own, not reached through a linked parent.
    char* real = ::realpath(absolute.c_str(), nullptr);
    char* real_root = ::realpath(root.c_str(), nullptr);
    // With root "/v" and path "a/b" the real path must be exactly "/v/a/b". If "a" links to "c" it
    // resolves to "/v/c/b" and is refused. The root is resolved too, since it may itself be
    // reached through a link.
    bool inside = real && real_root && std::string(real) == vault::join_path(real_root, path);
    ::free(real);
    ::free(real_root);
    if (!inside)
      return Error{ErrorCode::BadRequest, std::string(text::kPathOutside), "folder " + path};

    // Everything goes in one rename, so nothing can be left half-moved. What a rename cannot take
    // along (another file system mounted inside) blocks the move up front.
    bool has_content = false;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const std::string&)> survey = [&](const std::string& relative) {
      DIR* dir = ::opendir(vault::join_path(root, relative).c_str());
      if (!dir)
        return;
      std::vector<std::string> folders;
      while (auto* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
          continue;
        struct stat child {};
        if (::fstatat(::dirfd(dir), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0)
          continue;
        std::string child_path = relative + "/" + name;
        // A device number unlike the folder's own means another file system; the entry is listed
        // as blocking and not entered.
        if (child.st_dev != info.st_dev) {
          result.blocking.push_back(child_path);
          continue;
        }
        if (S_ISDIR(child.st_mode)) {
          folders.push_back(child_path);
          continue;
        }
        // Set before the filter below, so links and dot files keep the folder from being treated
        // as empty although they are not counted.
        has_content = true;
        if (!S_ISREG(child.st_mode) || name.front() == '.')
          continue;
        if (vault::has_note_extension(name))
          ++result.notes;
        else
          ++result.attachments;
      }
      ::closedir(dir);
      // Recursing after closedir keeps a single directory stream open, however deep the tree is.
      for (auto& folder : folders)
        survey(folder);
    };
    survey(path);
    if (!result.blocking.empty()) {
      result.kept.push_back(path);
      // Nothing moves in this case, so the counts from the survey are reset.
      result.notes = result.attachments = 0;
      return {};
    }
    // Only folders were found, so there is nothing to bring back: they are removed without a batch
    // and no event is published.
    if (!has_content) {
      touched.folders.insert(path);
      if (!remove_empty_folders(absolute))
        return Error::from_errno(ErrorCode::Io, std::string(text::kDeleteFailed), "rmdir " + absolute);
      return {};
    }

    auto id = TRY(make_batch(root, path, "folder"));
    // For path "x/y" in batch "B" this is "_trash/B/x/y". The rename does not create parent
    // folders, so "_trash/B/x" is made first.
    std::string inside_batch = batch_folder(id) + "/" + path;
    touched.folders.insert(batch_folder(id));
    TRY(vault::ensure_folders(root, vault::parent_of(inside_batch)));
    if (auto moved = move_without_replacing(absolute, vault::join_path(root, inside_batch)); moved.is_error()) {
      common::log_line("文件夹没能移入回收站：" + moved.error().detail);
      // The rename is all or nothing, so the batch holds just its record and empty parents; it is
      // dropped and the folder is reported as kept.
      [[maybe_unused]] auto removed = remove_tree(vault::join_path(root, batch_folder(id)));
      result.kept.push_back(path);
      result.blocking.push_back(path);
      result.notes = result.attachments = 0;
      return {};
    }
    touched.folders.insert(path);
    // Read after the move, because the counts come from what the batch now holds.
    result.batch = read_batch(root, id);
    return {};
  });
  if (outcome.is_error())
    return outcome.release_error();
  if (result.batch)
    announce(hub, result.attachments > 0);
  return result;
}

Result<FilesTrashResult> trash_files(vault::Vault& vault, events::Hub& hub, const std::vector<std::string>& raw_paths) {
  const std::string& root = vault.root();
  std::vector<std::string> paths;
  for (auto& raw : raw_paths) {
    auto path = vault::normalize_vault_path(raw);
    // Unsuitable entries are passed over silently: paths that do not normalize, trash content,
    // notes and, below, anything missing or not a regular file. The call fails only when no path
    // is left.
    if (path.is_error() || is_in_trash(path.value()) || vault::has_note_extension(last_segment(path.value())))
      continue;
    struct stat info {};
    if (::lstat(vault::join_path(root, path.value()).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
      continue;
    // Compared after normalizing, so two spellings of one path count once; a second move of the
    // same file would fail.
    if (std::find(paths.begin(), paths.end(), path.value()) == paths.end())
      paths.push_back(path.release_value());
  }
  if (paths.empty())
    return Error{ErrorCode::BadRequest, std::string(text::kAssetsNoneToTrash), ""};
  // Serves as the batch's label only. Restoring uses the path of each file inside the batch, so a
  // fixed name does when there is no common folder.
  std::string original = common_folder(paths);
  if (original.empty())
    original = std::string(text::kOrphanBatchName);

  FilesTrashResult result;
  auto outcome = vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
    auto id = TRY(make_batch(root, original, "assets"));
    touched.folders.insert(batch_folder(id));
    for (auto& path : paths) {
      std::string inside_batch = batch_folder(id) + "/" + path;
      if (auto made = vault::ensure_folders(root, vault::parent_of(inside_batch)); made.is_error())
        continue;
      // One failed file does not stop the others: with three paths and one failure the call
      // succeeds and `moved` is 2.
      if (move_without_replacing(vault::join_path(root, path), vault::join_path(root, inside_batch)).is_error())
        continue;
      ++result.moved;
    }
    if (result.moved == 0) {
      // With nothing moved, the new batch holds no attachments and is removed before the error is
      // returned.
      TRY(remove_tree(vault::join_path(root, batch_folder(id))));
      return Error{ErrorCode::Io, std::string(text::kTrashMoveFailed), "no attachment moved"};
    }
    result.batch = read_batch(root, id);
    return {};
  });
  if (outcome.is_error())
    return outcome.release_error();
  announce(hub, true);
  return result;
}

Result<RestoreResult> restore_batch(vault::Vault& vault, events::Hub& hub, std::string_view id) {
  const std::string& root = vault.root();
  RestoreResult result;
  std::vector<std::string> failed;
  auto outcome = vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
    auto folder = TRY(checked_batch(root, id));
    touched.folders.insert(folder);
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(vault::join_path(root, folder).c_str())) {
      while (auto* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        // Only the record is held back; other dot files at the top level return with the rest.
        if (name != "." && name != ".." && name != kBatchRecord)
          names.push_back(name);
      }
      ::closedir(dir);
    }
    // Directory order is arbitrary; sorting fixes the order of the moves and which failure is
    // named first.
    std::sort(names.begin(), names.end());
    // The name below the batch folder is already the vault-relative target: "_trash/B/x" goes back
    // to "x".
    for (auto& name : names)
      restore_entry(root, folder + "/" + name, name, result, touched, failed);
    // Without failures the batch goes, along with its record and the folders left over from
    // merging. If files remain after a failure, only empty folders are cleared, so the record and
    // those files stay for another attempt.
    if (failed.empty() || !holds_regular_files(root, folder))
      TRY(remove_tree(vault::join_path(root, folder)));
    else
      remove_empty_folders(vault::join_path(root, folder));
    if (!failed.empty())
      return Error{ErrorCode::Io, std::string(text::kTrashRestorePartly), "restore " + failed.front()};
    return {};
  });
  // A partial restore returns an error but has still changed the vault, so listeners are told
  // whenever files were put back.
  if (!outcome.is_error() || result.restored > 0)
    announce(hub, result.restored > 0);
  if (outcome.is_error())
    return outcome.release_error();
  return result;
}

Result<void> delete_batch(vault::Vault& vault, events::Hub& hub, std::string_view id) {
  const std::string& root = vault.root();
  TRY(vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
    auto folder = TRY(checked_batch(root, id));
    // Noted before the removal, so the path is recorded even if deleting stops halfway.
    touched.folders.insert(folder);
    return remove_tree(vault::join_path(root, folder));
  }));
  // The batch is not examined for attachments, so the asset event is sent in any case.
  announce(hub, true);
  return {};
}

Result<void> empty_trash(vault::Vault& vault, events::Hub& hub) {
  const std::string& root = vault.root();
  std::string trash = vault::join_path(root, kTrashFolder);
  struct stat info {};
  // No trash folder means there is nothing to do: success, without an event.
  if (::lstat(trash.c_str(), &info) != 0)
    return {};
  // A symbolic link named as the trash folder also ends here, because lstat reports the link
  // itself.
  if (!S_ISDIR(info.st_mode))
    return Error{ErrorCode::BadRequest, std::string(text::kPathOutside), "_trash is not a folder"};
  TRY(vault.rearrange([&](vault::TouchedPaths& touched) -> Result<void> {
    touched.folders.insert(std::string(kTrashFolder));
    // Removes the trash folder too, not just its content.
    return remove_tree(trash);
  }));
  announce(hub, true);
  return {};
}

}  // namespace tolvaren::trash
