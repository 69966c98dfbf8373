#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Attachments that no note or drawing board refers to.
namespace tolvaren::assets {

struct Orphan {
  std::string path;
  std::string name;
  std::uint64_t size = 0;
};

struct OrphanScan {
  std::size_t total = 0;
  std::size_t notes_scanned = 0;
  std::size_t assets_scanned = 0;
  std::vector<Orphan> orphans;  // Largest first, at most `kListedOrphans`.
};

inline constexpr std::size_t kListedOrphans = 500;

/// The file names a note's text refers to: wiki links and embeds (boards' "## Embedded Files"
/// lines among them), Markdown links and images, `src`/`href` attributes, and quoted names in
/// scene JSON, compressed scenes included. Names only: an attachment counts as referenced when
/// any reference names it, which may keep a file that only shares a name with a referenced one
/// but never calls a referenced file an orphan.
void collect_referenced_names(std::string_view text, std::set<std::string>& names);

/// Walks the vault (trash batches' attachments are not candidates; notes in them still count
/// as references, and so do canvas files). Attachments changed in the last ten minutes are never orphans: an upload
/// may not be in its note's saved text yet.
OrphanScan scan_orphans(const std::string& root);

}  // namespace tolvaren::assets
