#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"

// Vault-relative paths: `/`-separated, no empty, `.` or `..` segments, never absolute.
namespace tolvaren::vault {

/// Checks a note path that came from a request and returns it normalised (`\` becomes `/`,
/// empty and `.` segments are dropped). Refuses `..`, absolute paths, NUL and control characters,
/// dot files and dot folders (`.quob/` among them) and any extension but a note's.
common::Result<std::string> normalize_note_path(std::string_view raw);

/// The same checks and normalisation for any vault path (folders, attachments), without the
/// extension rule.
common::Result<std::string> normalize_vault_path(std::string_view raw);

/// True for `.md`, `.excalidraw.md` and `.excalidraw` names, in any case.
bool has_note_extension(std::string_view name);

/// The note extension of a path as written in it (`.excalidraw.md` wins over `.md`), or "".
std::string_view note_extension(std::string_view path);

/// Last segment without its note extension.
std::string title_from_path(std::string_view path);

/// The folder of the vault's trash: batches lie in `_trash/{batch}/{original path}`.
inline constexpr std::string_view kTrashFolder = "_trash";

/// True for `_trash` itself and everything below it.
bool is_in_trash(std::string_view path);

/// Last segment of a `/`-separated path.
std::string_view last_segment(std::string_view path);

/// The extension of the last segment after its last dot, lower-cased ("" without one, and for a
/// name whose only dot leads it).
std::string lower_extension(std::string_view path);

/// Folder part of a relative path ("" at the root).
std::string parent_of(std::string_view path);

/// `root` + "/" + `relative`, or `root` itself for an empty relative path.
std::string join_path(std::string_view root, std::string_view relative);

/// The first of `path`, "{stem} 2{ext}", "{stem} 3{ext}"… for which `taken` is false.
std::string free_name(const std::string& path, const std::function<bool(const std::string&)>& taken);

enum class DotEntries { Skip, Include };

/// Calls `visit_file` with the vault-relative path and the lstat of every regular file under
/// `relative` (the whole vault for ""), and `visit_folder`, when given, with every folder below
/// `relative` before anything inside it. Symbolic links are neither followed nor reported.
void walk_files(const std::string& root, const std::string& relative, DotEntries dot_entries,
                const std::function<void(const std::string&, const struct stat&)>& visit_file,
                const std::function<void(const std::string&)>& visit_folder = {});

/// Creates the folders of `relative_dir` under `root` one by one, refusing any existing component
/// that is not a real directory (a symlink could lead out of the vault).
common::Result<void> ensure_folders(const std::string& root, std::string_view relative_dir);

}  // namespace tolvaren::vault
