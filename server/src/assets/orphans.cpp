/*
 * Finds attachments whose file name is mentioned in no note or canvas file. A single walk over the
 * vault gathers both the mentioned names and the candidate files; they are compared only
 * afterwards, because a mention may sit in a file that is visited later. The collectors add bare
 * names to one shared set, so their order doesn't matter and duplicates vanish.
 */
#include "assets/orphans.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "assets/kinds.h"
#include "assets/lz_string.h"
#include "common/percent.h"
#include "vault/atomic_write.h"
#include "vault/paths.h"

namespace tolvaren::assets {

namespace {

constexpr std::time_t kUploadGraceSeconds = 10 * 60;

// Reduces a reference to its bare file name: `img/a%20b.png|300` is cut to `img/a%20b.png`,
// decoded to `img/a b.png` and stored as `a b.png`. The cut comes before the decoding, so an
// encoded `%23` stays part of the name instead of starting a fragment.
void add_reference(std::string_view reference, std::set<std::string>& names) {
  auto cut = reference.find_first_of("|#?");
  reference = reference.substr(0, cut);
  while (!reference.empty() && (reference.back() == ' ' || reference.back() == '\t'))
    reference.remove_suffix(1);
  while (!reference.empty() && (reference.front() == ' ' || reference.front() == '<'))
    reference.remove_prefix(1);
  if (!reference.empty() && reference.back() == '>')
    reference.remove_suffix(1);
  std::string decoded = common::percent_decoded(reference);
  // Done after decoding, so that a backslash written as `%5C` becomes a separator too.
  for (auto& c : decoded) {
    if (c == '\\')
      c = '/';
  }
  auto name = vault::last_segment(decoded);
  if (!name.empty())
    names.emplace(name);
}

// Every `open … close` span on one line, e.g. `[[` … `]]`.
void collect_between(std::string_view text, std::string_view open, std::string_view close, std::set<std::string>& names) {
  // Resumes one character after the last opening, not after its close. In `[[a`, a line break and
  // `[[b.png]]`, the first span crosses the line and is skipped, and the second is still found.
  for (auto start = text.find(open); start != std::string_view::npos; start = text.find(open, start + 1)) {
    auto from = start + open.size();
    auto end = text.find(close, from);
    // With no close after this opening there can be none after a later one either.
    if (end == std::string_view::npos)
      return;
    auto inner = text.substr(from, end - from);
    if (inner.find('\n') != std::string_view::npos)
      continue;
    add_reference(inner, names);
  }
}

// Markdown link and image targets: `](target)` or `](target "title")`.
void collect_link_targets(std::string_view text, std::set<std::string>& names) {
  for (auto start = text.find("]("); start != std::string_view::npos; start = text.find("](", start + 1)) {
    auto from = start + 2;
    auto end = text.find_first_of(")\n", from);
    // A target that isn't closed on its own line is no link.
    if (end == std::string_view::npos || text[end] == '\n')
      continue;
    auto inner = text.substr(from, end - from);
    if (!inner.empty() && inner.front() == '<') {
      auto close = inner.find('>');
      inner = inner.substr(1, close == std::string_view::npos ? inner.size() - 1 : close - 1);
    } else if (auto space = inner.find(" \""); space != std::string_view::npos) {
      inner = inner.substr(0, space);
    }
    add_reference(inner, names);
  }
}

// Quoted strings that end in an attachment extension: `src="…"` in HTML, paths in scene JSON.
void collect_quoted_names(std::string_view text, std::set<std::string>& names) {
  for (char quote : {'"', '\''}) {
    std::size_t start = text.find(quote);
    while (start != std::string_view::npos) {
      auto end = text.find(quote, start + 1);
      if (end == std::string_view::npos)
        break;
      auto inner = text.substr(start + 1, end - start - 1);
      // The query is cut off before the extension is judged, so `a.png?w=2` counts as an image. In
      // `"path":"a.png"` the spans tried are `path`, then `:`, then `a.png`: moving on from the
      // closing quote finds names even when the quotes were paired wrongly.
      if (inner.size() < 512 && inner.find('\n') == std::string_view::npos && kind_of(inner.substr(0, inner.find_first_of("?#"))) != Kind::None) {
        add_reference(inner, names);
        start = text.find(quote, end + 1);
        continue;
      }
      // Not a name: the closing quote may open the next string.
      start = end;
    }
  }
}

void collect_compressed_scenes(std::string_view text, std::set<std::string>& names) {
  constexpr std::string_view kFence = "```compressed-json";
  for (auto start = text.find(kFence); start != std::string_view::npos; start = text.find(kFence, start + 1)) {
    auto body = text.find('\n', start);
    if (body == std::string_view::npos)
      return;
    auto end = text.find("```", body + 1);
    // A fence that is never closed runs to the end of the text.
    if (end == std::string_view::npos)
      end = text.size();
    // The unpacked scene goes through all the collectors again, as if it were a note's text. A
    // scene that can't be decoded adds nothing.
    if (auto scene = decompress_from_base64(text.substr(body + 1, end - body - 1)))
      collect_referenced_names(*scene, names);
  }
}

}  // namespace

void collect_referenced_names(std::string_view text, std::set<std::string>& names) {
  collect_between(text, "[[", "]]", names);
  collect_link_targets(text, names);
  collect_quoted_names(text, names);
  collect_compressed_scenes(text, names);
}

OrphanScan scan_orphans(const std::string& root) {
  OrphanScan scan;
  std::set<std::string> referenced;
  std::vector<Orphan> candidates;
  std::time_t now = std::time(nullptr);
  vault::walk_files(root, "", vault::DotEntries::Skip, [&](const std::string& path, const struct stat& info) {
    auto name = vault::last_segment(path);
    // Has to come before the `_trash/` test below, which would otherwise drop trashed notes as a
    // source of names.
    if (vault::has_note_extension(name)) {
      ++scan.notes_scanned;
      if (auto text = vault::read_file(vault::join_path(root, path)); !text.is_error())
        collect_referenced_names(text.value(), referenced);
      return;
    }
    if (kind_of(name) == Kind::None || path.rfind("_trash/", 0) == 0)
      return;
    // A canvas file places other files on its board by path.
    if (vault::lower_extension(name) == "canvas") {
      if (auto text = vault::read_file(vault::join_path(root, path)); !text.is_error())
        collect_referenced_names(text.value(), referenced);
    }
    ++scan.assets_scanned;
    // Recent files are still counted in `assets_scanned`. A modification time ahead of `now` gives
    // a negative age and is left out as well.
    if (now - info.st_mtim.tv_sec < kUploadGraceSeconds)
      return;
    candidates.push_back(Orphan{path, std::string(name), static_cast<std::uint64_t>(info.st_size)});
  });
  for (auto& candidate : candidates) {
    if (!referenced.contains(candidate.name))
      scan.orphans.push_back(std::move(candidate));
  }
  // Equal sizes are ordered by path, so the same files give the same list and the same cut.
  std::sort(scan.orphans.begin(), scan.orphans.end(), [](const Orphan& a, const Orphan& b) {
    if (a.size != b.size)
      return a.size > b.size;
    return a.path < b.path;
  });
  // Taken before the list is cut: 620 orphans give a total of 620 and 500 listed entries.
  scan.total = scan.orphans.size();
  if (scan.orphans.size() > kListedOrphans)
    scan.orphans.resize(kListedOrphans);
  return scan;
}

}  // namespace tolvaren::assets
