/*
 * Deletes folder trees, moves entries without overwriting and picks free names for restored files.
 * Entries are classified without following symbolic links, so a link is removed as a leaf and its
 * target is not entered. Deletion works from the deepest entries upwards, and a path that is
 * already gone counts as deleted. After a move or a tree removal the parent folders are synced on
 * a best-effort basis.
 */
#include "trash/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "common/text.h"
#include "vault/atomic_write.h"
#include "vault/paths.h"

namespace tolvaren::trash {

using common::Error;
using common::ErrorCode;
using common::Result;

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Removes what the open directory `dir_fd` holds; takes ownership of `dir_fd`.
Result<void> remove_contents(int dir_fd, const std::string& shown) {
  // On success the handle owns the descriptor and closes it; on failure it is still ours, hence
  // the explicit close below.
  DirHandle dir(::fdopendir(dir_fd));
  if (!dir) {
    ::close(dir_fd);
    return Error::from_errno(ErrorCode::Io, std::string(text::kTrashDeleteFailed), "fdopendir " + shown);
  }
  // Names are gathered before anything is deleted, because readdir gives no guarantee about
  // entries removed while it is still walking.
  std::vector<std::pair<std::string, bool>> entries;
  while (auto* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    struct stat info {};
    // A skipped entry that still exists makes the later rmdir of this folder fail, so the caller
    // hears of it there.
    if (::fstatat(::dirfd(dir.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    entries.emplace_back(name, S_ISDIR(info.st_mode));
  }
  for (auto& [name, is_directory] : entries) {
    if (is_directory) {
      // Opened relative to the parent's descriptor and with O_NOFOLLOW: if the name became a link
      // since the check above, the open fails instead of entering its target.
      int child = ::openat(::dirfd(dir.get()), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0)
        return Error::from_errno(ErrorCode::Io, std::string(text::kTrashDeleteFailed), "open " + shown + "/" + name);
      TRY(remove_contents(child, shown + "/" + name));
    }
    if (::unlinkat(::dirfd(dir.get()), name.c_str(), is_directory ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
      return Error::from_errno(ErrorCode::Io, std::string(text::kTrashDeleteFailed), "unlink " + shown + "/" + name);
  }
  return {};
}

}  // namespace

std::string_view file_extension(std::string_view name) {
  name = vault::last_segment(name);
  auto note = vault::note_extension(name);
  if (!note.empty() && note.size() < name.size())
    return note;
  // "a.tar.gz" gives ".gz"; ".hidden" gives nothing, because its only dot is at position 0.
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return {};
  return name.substr(dot);
}

Result<void> move_without_replacing(const std::string& from, const std::string& to) {
  // The kernel checks and renames in one step, so a file that appears at `to` in the meantime is
  // not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    return Error::from_errno(ErrorCode::Io, std::string(text::kWriteFailed), "rename " + from + " -> " + to);
  // A rename changes two directories. A failed sync is ignored because the move has already
  // happened.
  [[maybe_unused]] auto from_synced = vault::fsync_directory(vault::parent_of(from));
  [[maybe_unused]] auto to_synced = vault::fsync_directory(vault::parent_of(to));
  return {};
}

Result<void> remove_tree(const std::string& absolute) {
  struct stat info {};
  if (::lstat(absolute.c_str(), &info) != 0)
    return errno == ENOENT ? Result<void>{} : Error::from_errno(ErrorCode::Io, std::string(text::kTrashDeleteFailed), "lstat " + absolute);
  if (S_ISDIR(info.st_mode)) {
    int fd = ::open(absolute.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      return Error::from_errno(ErrorCode::Io, std::string(text::kTrashDeleteFailed), "open " + absolute);
    // Ownership of `fd` passes to the call, so it is not closed here.
    TRY(remove_contents(fd, absolute));
    if (::rmdir(absolute.c_str()) != 0 && errno != ENOENT)
      return Error::from_errno(ErrorCode::Io, std::string(text::kTrashDeleteFailed), "rmdir " + absolute);
  } else if (::unlink(absolute.c_str()) != 0 && errno != ENOENT) {
    return Error::from_errno(ErrorCode::Io, std::string(text::kTrashDeleteFailed), "unlink " + absolute);
  }
  [[maybe_unused]] auto synced = vault::fsync_directory(vault::parent_of(absolute));
  return {};
}

bool remove_empty_folders(const std::string& absolute) {
  struct stat info {};
  if (::lstat(absolute.c_str(), &info) != 0)
    return errno == ENOENT;
  if (!S_ISDIR(info.st_mode))
    return false;
  std::vector<std::string> folders;
  {
    // The inner block closes this handle before the recursion, so open descriptors do not pile up
    // with depth.
    DirHandle dir(::opendir(absolute.c_str()));
    if (!dir)
      return false;
    while (auto* entry = ::readdir(dir.get())) {
      std::string_view name = entry->d_name;
      if (name == "." || name == "..")
        continue;
      struct stat child {};
      if (::fstatat(::dirfd(dir.get()), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(child.st_mode))
        folders.push_back(absolute + "/" + std::string(name));
    }
  }
  // Results are ignored: a subfolder that survives makes the rmdir below fail, and that gives the
  // answer.
  for (auto& folder : folders)
    remove_empty_folders(folder);
  return ::rmdir(absolute.c_str()) == 0;
}

std::string restored_name(const std::string& path, const std::function<bool(const std::string&)>& taken) {
  auto extension = file_extension(path);
  std::string stem = path.substr(0, path.size() - extension.size());
  std::string suffix(text::kRestoreSuffix);
  std::string candidate = stem + " " + suffix + std::string(extension);
  // "a/b.png" first becomes "a/b (恢复).png". Later tries cut the closing bracket off the suffix and
  // put it back after the number: "a/b (恢复 2).png". The loop ends only when `taken` returns false.
  for (int number = 2; taken(candidate); ++number)
    candidate = stem + " " + suffix.substr(0, suffix.size() - 1) + " " + std::to_string(number) + ")" + std::string(extension);
  return candidate;
}

}  // namespace tolvaren::trash
