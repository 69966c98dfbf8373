/*
 * Checks and takes apart vault-relative paths as text, and walks or creates the folders they name.
 * A path from a request first goes through normalize_vault_path(), directly or by way of
 * normalize_note_path(), which adds the rules for notes; the small helpers expect the
 * `/`-separated form it returns. note_extension() is the one place that decides what a note's
 * extension is, and the title, naming and validity helpers build on it. The last two functions
 * touch the disk and look at entries without following symbolic links.
 */
#include "vault/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "common/text.h"

namespace tolvaren::vault {

using common::Error;
using common::ErrorCode;
using common::Result;

namespace {

// Only `text` is folded to lower case, and only its ASCII letters, so `suffix` must be passed in
// lower case.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size())
    return false;
  auto tail = text.substr(text.size() - suffix.size());
  for (std::size_t char_idx = 0; char_idx < suffix.size(); ++char_idx) {
    char a = tail[char_idx];
    if (a >= 'A' && a <= 'Z')
      a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[char_idx])
      return false;
  }
  return true;
}

Error bad_path(std::string_view message, std::string_view raw) {
  return Error{ErrorCode::BadRequest, std::string(message), "path " + std::string(raw)};
}

}  // namespace

// The longer suffix has to be tried first, since "Plan.excalidraw.md" also ends in ".md". The
// result is a view into `path` and is valid only as long as the text behind it.
std::string_view note_extension(std::string_view path) {
  if (ends_with_ignoring_case(path, ".excalidraw.md"))
    return path.substr(path.size() - 14);
  if (ends_with_ignoring_case(path, ".excalidraw"))
    return path.substr(path.size() - 11);
  if (ends_with_ignoring_case(path, ".md"))
    return path.substr(path.size() - 3);
  return {};
}

bool has_note_extension(std::string_view name) {
  auto extension = note_extension(name);
  // A bare ".md" is a dot file, not a note with an empty title.
  return !extension.empty() && extension.size() < name.size();
}

Result<std::string> normalize_note_path(std::string_view raw) {
  // A leading dot makes a hidden file, which the listing and the watcher pass over: the note
  // would be written and then vanish at the next load.
  auto slash = raw.find_last_of("/\\");
  // Both separators count here because backslashes have not been converted yet at this point.
  auto name = slash == std::string_view::npos ? raw : raw.substr(slash + 1);
  // "." and ".." are left to normalize_vault_path(), which drops the first and refuses the second
  // with its own message.
  if (!name.empty() && name.front() == '.' && name != "." && name != "..")
    return bad_path(text::kNoteTitleHidden, raw);
  auto normalized = TRY(normalize_vault_path(raw));
  auto last_slash = normalized.rfind('/');
  if (!has_note_extension(last_slash == std::string::npos ? normalized : normalized.substr(last_slash + 1)))
    return bad_path(text::kPathExtension, raw);
  return normalized;
}

// Works on the whole text first and then segment by segment: "a\b//./c" becomes "a/b/c". The
// result is never empty and has no leading or trailing slash.
Result<std::string> normalize_vault_path(std::string_view raw) {
  // Only the first 64 bytes go into the error detail, so an oversized request does not swell it.
  if (raw.size() > 4096)
    return bad_path(text::kPathTooLong, raw.substr(0, 64));
  // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative,
  // fall below 0x20 and get every non-ASCII name refused.
  for (unsigned char c : raw) {
    if (c < 0x20 || c == 0x7f)
      return bad_path(text::kPathBadCharacter, raw);
  }
  std::string slashed(raw);
  for (auto& c : slashed) {
    if (c == '\\')
      c = '/';
  }
  // Comes after the backslash conversion, so "\x" is caught as absolute too.
  if (!slashed.empty() && slashed.front() == '/')
    return bad_path(text::kPathAbsolute, raw);
  // Refuses drive prefixes such as "C:/x". It looks just at the second character, so a relative
  // name like "a:b" is refused as well.
  if (slashed.size() >= 2 && slashed[1] == ':')
    return bad_path(text::kPathAbsolute, raw);

  // The segments are views into `slashed`, which must stay unchanged until they have been joined
  // again.
  std::vector<std::string_view> segments;
  std::string_view rest(slashed);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (segment.empty() || segment == ".")
      continue;
    // Tested before the leading dot, since ".." would otherwise be reported as a hidden name. It
    // is refused rather than resolved, even where "a/../b" would stay inside the vault.
    if (segment == "..")
      return bad_path(text::kPathParent, raw);
    if (segment.front() == '.')
      return bad_path(text::kPathHidden, raw);
    // 255 bytes is the usual limit for one file name on Linux file systems; size() counts bytes,
    // so a non-ASCII name reaches it with fewer characters.
    if (segment.size() > 255)
      return bad_path(text::kPathTooLong, raw);
    segments.push_back(segment);
  }
  // Reached by input such as "", "." or "./", where no segment was kept.
  if (segments.empty())
    return bad_path(text::kPathEmpty, raw);

  std::string normalized;
  for (auto segment : segments) {
    if (!normalized.empty())
      normalized.push_back('/');
    normalized.append(segment);
  }
  return normalized;
}

// "work/Plan.excalidraw.md" gives "Plan". A name without a note extension is returned whole.
std::string title_from_path(std::string_view path) {
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto extension = note_extension(name);
  return std::string(name.substr(0, name.size() - extension.size()));
}

// The character after the prefix must be a slash, so "_trash2/a.md" does not count as trash.
bool is_in_trash(std::string_view path) {
  return path.substr(0, kTrashFolder.size()) == kTrashFolder &&
         (path.size() == kTrashFolder.size() || path[kTrashFolder.size()] == '/');
}

std::string_view last_segment(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "a/photo.JPG" gives "jpg" and "x.tar.gz" gives "gz". Looking at the last segment alone keeps a
// dot in a folder name from counting.
std::string lower_extension(std::string_view path) {
  auto name = last_segment(path);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return {};
  std::string extension(name.substr(dot + 1));
  for (auto& c : extension) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

std::string parent_of(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos)
    return {};
  return std::string(path.substr(0, slash));
}

std::string join_path(std::string_view root, std::string_view relative) {
  std::string joined(root);
  if (relative.empty())
    return joined;
  // A root that already ends in a slash does not get a second one.
  if (joined.empty() || joined.back() != '/')
    joined.push_back('/');
  joined.append(relative);
  return joined;
}

// The number goes before the full note extension: "Plan.excalidraw.md" becomes "Plan
// 2.excalidraw.md". `taken` must turn false at some point, because the loop has no other end. The
// name is not reserved, so the caller has to keep others from taking it before use.
std::string free_name(const std::string& path, const std::function<bool(const std::string&)>& taken) {
  if (!taken(path))
    return path;
  auto extension = note_extension(path);
  std::string stem = path.substr(0, path.size() - extension.size());
  for (int number = 2;; ++number) {
    std::string candidate = stem + " " + std::to_string(number) + std::string(extension);
    if (!taken(candidate))
      return candidate;
  }
}

// Entries come in the order readdir gives them, which is not sorted. A folder that cannot be
// opened is passed over silently, so a path that was not reported is no proof that the file is
// gone.
void walk_files(const std::string& root, const std::string& relative, DotEntries dot_entries,
                const std::function<void(const std::string&, const struct stat&)>& visit_file,
                const std::function<void(const std::string&)>& visit_folder) {
  // Closes the handle on every way out, including an exception thrown by a visitor.
  struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  std::unique_ptr<DIR, DirCloser> dir(::opendir(join_path(root, relative).c_str()));
  if (!dir)
    return;
  std::vector<std::string> folders;
  while (auto* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    if (name.front() == '.' && dot_entries == DotEntries::Skip)
      continue;
    struct stat info {};
    // An entry can vanish between readdir and this call; it is then skipped and the walk goes on.
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    std::string child = relative.empty() ? std::string(name) : relative + "/" + std::string(name);
    if (S_ISDIR(info.st_mode))
      folders.push_back(std::move(child));
    else if (S_ISREG(info.st_mode))
      visit_file(child, info);
  }
  // Closed before the recursion, so deep trees do not use up file descriptors.
  dir.reset();
  for (auto& folder : folders) {
    // The callback is empty by default, and calling an empty std::function would throw.
    if (visit_folder)
      visit_folder(folder);
    walk_files(root, folder, dot_entries, visit_file, visit_folder);
  }
}

// `root` itself is neither checked nor created: with an empty `relative_dir` the loop does not run
// and the call succeeds.
Result<void> ensure_folders(const std::string& root, std::string_view relative_dir) {
  std::string current = root;
  std::string_view rest = relative_dir;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    current = join_path(current, segment);
    struct stat info {};
    // lstat shows a symlink as a link even when it points to a folder, so it fails the S_ISDIR
    // test below; stat would let it through.
    if (::lstat(current.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode))
        return Error{ErrorCode::BadRequest, std::string(text::kPathOutside), "not a directory: " + current};
      continue;
    }
    if (errno != ENOENT)
      return Error::from_errno(ErrorCode::Io, std::string(text::kWriteFailed), "lstat " + current);
    if (::mkdir(current.c_str(), 0777) != 0 && errno != EEXIST)
      return Error::from_errno(ErrorCode::Io, std::string(text::kWriteFailed), "mkdir " + current);
  }
  return {};
}

}  // namespace tolvaren::vault
