#pragma once

#include <string>
#include <string_view>

#include "common/result.h"

namespace tolvaren::vault {

/// Replaces `path` with `data` so that a reader, a crash or a power cut sees either the old file
/// or the new one, never a mix: temp file in the same folder, fsync, rename, fsync of the folder.
/// The temp file is a dot file, which the watcher and the listing ignore. An existing file's
/// permission bits are kept; a new file gets `new_file_mode` (less the umask).
common::Result<void> write_file_atomically(const std::string& path, std::string_view data,
                                           unsigned new_file_mode = 0666);

/// Makes a rename or an unlink in `directory` durable.
common::Result<void> fsync_directory(const std::string& directory);

common::Result<std::string> read_file(const std::string& path);

/// Removes temp files a killed process left behind in `directory` (not recursive).
void remove_stale_temp_files(const std::string& directory);

}  // namespace tolvaren::vault
