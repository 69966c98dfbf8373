#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>

#include "common/result.h"

// File-tree work the trash and the attachments share: moving without overwriting and removing
// whole folders, neither of which ever follows a symbolic link (walking is `vault::walk_files`).
namespace tolvaren::trash {

/// rename(2) that fails with EEXIST instead of replacing what is at `to`.
common::Result<void> move_without_replacing(const std::string& from, const std::string& to);

/// Removes `absolute` and everything under it. Links are removed, never followed.
common::Result<void> remove_tree(const std::string& absolute);

/// Removes the empty folders under `absolute` (and `absolute` itself when it ends up empty).
/// Returns true when `absolute` is gone.
bool remove_empty_folders(const std::string& absolute);

/// "{stem} (恢复){ext}", then "{stem} (恢复 2){ext}"… for the first name `taken` says is free.
std::string restored_name(const std::string& path, const std::function<bool(const std::string&)>& taken);

/// The extension of a file name as the service treats it: a note extension when there is one,
/// else from the last dot (never a leading one), else "".
std::string_view file_extension(std::string_view name);

}  // namespace tolvaren::trash
