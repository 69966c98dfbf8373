#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "events/hub.h"
#include "vault/vault.h"

// The vault's trash: batches under `_trash/{batch}/{original path}`, each a folder or a set of
// attachments moved there whole, so that a batch can go back in one step. Nothing leaves the disk
// except through `delete_batch` and `empty`. Every operation reports `trash-changed` and lets the
// vault report the notes that moved.
namespace tolvaren::trash {

struct Batch {
  std::string id;
  std::string original_path;
  std::string created_at;
  std::size_t files = 0;
  std::size_t notes = 0;
};

struct FolderTrashResult {
  std::vector<std::string> kept;      // Paths that were not moved (the whole folder, when it stayed).
  std::vector<std::string> blocking;  // Paths that kept the folder from moving.
  std::optional<Batch> batch;         // Null when the folder held nothing and was just removed.
  std::size_t notes = 0;
  std::size_t attachments = 0;
};

struct RestoreResult {
  std::size_t restored = 0;
  std::vector<std::string> renamed;  // Where files went that found their name taken.
};

struct FilesTrashResult {
  Batch batch;
  std::size_t moved = 0;
};

/// Batches, newest first. Batches left without files (their notes were restored one by one) are
/// removed on the way.
common::Result<std::vector<Batch>> list_batches(vault::Vault& vault);

/// Moves the folder `path` into a new batch in one rename, or leaves it exactly as it was.
common::Result<FolderTrashResult> trash_folder(vault::Vault& vault, events::Hub& hub, std::string_view path);

/// Moves attachments (not notes) into one new batch, each under its own path.
common::Result<FilesTrashResult> trash_files(vault::Vault& vault, events::Hub& hub, const std::vector<std::string>& paths);

/// Moves a batch's files back to where they came from; a taken name gets the "(恢复)" suffix.
common::Result<RestoreResult> restore_batch(vault::Vault& vault, events::Hub& hub, std::string_view id);

common::Result<void> delete_batch(vault::Vault& vault, events::Hub& hub, std::string_view id);

/// Deletes everything under `_trash/`.
common::Result<void> empty_trash(vault::Vault& vault, events::Hub& hub);

/// The batch record as the client reads it: id, originalPath, files, notes, createdAt.
std::string batch_json(const Batch& batch);

}  // namespace tolvaren::trash
