#include "vault/assets.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/text.h"
#include "vault/paths.h"

namespace tolvaren::vault {

using common::Error;
using common::ErrorCode;
using common::Result;

namespace {

// A bare name that is not in the index may be a file added since; the index is rebuilt for it,
// but not more often than this.
constexpr auto kRebuildInterval = std::chrono::seconds(2);

Error outside(std::string_view reference) {
  return Error{ErrorCode::BadRequest, std::string(text::kAssetOutside), "asset " + std::string(reference)};
}

Error not_found(std::string_view reference) {
  return Error{ErrorCode::NotFound, std::string(text::kAssetNotFound), ""};
  (void)reference;
}

void collect_names(const std::string& root, std::unordered_map<std::string, std::vector<std::string>>& paths_by_name) {
  walk_files(root, "", DotEntries::Skip, [&](const std::string& path, const struct stat&) {
    paths_by_name[std::string(last_segment(path))].push_back(path);
  });
}

std::size_t shared_folders(std::string_view path, std::string_view from) {
  std::size_t shared = 0;
  std::size_t start = 0;
  while (true) {
    auto slash = path.find('/', start);
    if (slash == std::string_view::npos)
      return shared;
    auto folder = path.substr(0, slash);
    if (!(from == folder || (from.size() > folder.size() && from.substr(0, folder.size()) == folder &&
                             from[folder.size()] == '/')))
      return shared;
    ++shared;
    start = slash + 1;
  }
}

}  // namespace

Result<std::string> join_asset_path(std::string_view base, std::string_view reference) {
  for (unsigned char c : reference) {
    if (c < 0x20 || c == 0x7f)
      return outside(reference);
  }
  std::string joined;
  if (!reference.empty() && (reference.front() == '/' || reference.front() == '\\'))
    return outside(reference);
  joined.append(base);
  joined.push_back('/');
  joined.append(reference);
  for (auto& c : joined) {
    if (c == '\\')
      c = '/';
  }
  std::vector<std::string_view> segments;
  std::string_view rest(joined);
  while (!rest.empty()) {
    auto slash = rest.find('/');
    auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (segment.empty() || segment == ".")
      continue;
    if (segment == "..") {
      if (segments.empty())
        return outside(reference);
      segments.pop_back();
      continue;
    }
    if (segment.front() == '.')
      return outside(reference);
    segments.push_back(segment);
  }
  if (segments.empty())
    return outside(reference);
  std::string normalized;
  for (auto segment : segments) {
    if (!normalized.empty())
      normalized.push_back('/');
    normalized.append(segment);
  }
  return normalized;
}

std::string pick_nearest(const std::vector<std::string>& candidates, std::string_view from) {
  auto depth = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
  return *std::min_element(candidates.begin(), candidates.end(), [&](const std::string& a, const std::string& b) {
    auto shared_a = shared_folders(a, from);
    auto shared_b = shared_folders(b, from);
    if (shared_a != shared_b)
      return shared_a > shared_b;
    if (depth(a) != depth(b))
      return depth(a) < depth(b);
    return a < b;
  });
}

bool AssetResolver::is_servable(const std::string& relative) const {
  std::string absolute = join_path(m_root, relative);
  struct stat info {};
  if (::stat(absolute.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  // A symlink may point anywhere; only what really lies in the vault is served.
  char resolved[PATH_MAX];
  char root[PATH_MAX];
  if (!::realpath(absolute.c_str(), resolved) || !::realpath(m_root.c_str(), root))
    return false;
  std::string_view inside(resolved);
  std::string_view prefix(root);
  if (inside.size() <= prefix.size() + 1 || inside.substr(0, prefix.size()) != prefix || inside[prefix.size()] != '/')
    return false;
  auto relative_real = inside.substr(prefix.size() + 1);
  return relative_real.find("/.") == std::string_view::npos && relative_real.front() != '.';
}

void AssetResolver::forget_names() {
  std::lock_guard lock(m_mutex);
  m_built = false;
}

void AssetResolver::rebuild_names() {
  m_paths_by_name.clear();
  collect_names(m_root, m_paths_by_name);
  m_built = true;
  m_built_at = std::chrono::steady_clock::now();
}

Result<std::string> AssetResolver::resolve(std::string_view reference, std::string_view from) {
  std::string_view name = reference;
  while (name.substr(0, 2) == "./")
    name.remove_prefix(2);
  if (name.empty())
    return outside(reference);

  if (!from.empty()) {
    auto relative = join_asset_path(from, name);
    if (!relative.is_error() && is_servable(relative.value()))
      return relative.release_value();
  }
  auto from_root = TRY(join_asset_path("", name));
  if (is_servable(from_root))
    return from_root;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return not_found(reference);

  std::lock_guard lock(m_mutex);
  auto now = std::chrono::steady_clock::now();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!m_built || (attempt == 1 && now - m_built_at > kRebuildInterval))
      rebuild_names();
    auto found = m_paths_by_name.find(std::string(name));
    if (found != m_paths_by_name.end()) {
      std::vector<std::string> present;
      for (auto& path : found->second) {
        if (is_servable(path))
          present.push_back(path);
      }
      if (!present.empty())
        return pick_nearest(present, from);
    }
  }
  return not_found(reference);
}

}  // namespace tolvaren::vault
