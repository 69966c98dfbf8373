/*
 * Turns raw inotify events under one root folder into batches of vault-relative paths. Creation
 * registers the folder watches before it returns, and starting launches a thread that from then on
 * is the only one to touch the watch map, so the map needs no lock. That thread polls the inotify
 * queue together with a wake descriptor, adds what it reads to a pending batch, and hands the
 * batch over once the queue stays quiet or the batch has grown too old. Stopping uses the wake
 * descriptor to break the poll.
 */
#include "vault/watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "common/log.h"
#include "common/text.h"
#include "vault/paths.h"

namespace tolvaren::vault {

using common::Error;
using common::ErrorCode;
using common::Result;
using common::UniqueFd;

namespace {

// IN_ONLYDIR makes adding a watch fail on anything but a folder, and IN_DONT_FOLLOW refuses a
// symbolic link, so the recursion can't leave the vault or loop through one.
constexpr std::uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                                      IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

// Quiet time that ends a batch, and the longer one while a burst is under way.
constexpr int kQuietMs = 12;
constexpr int kBurstQuietMs = 250;
// Counted in distinct paths, since the batch holds sets: a hundred writes to one file count as
// one.
constexpr std::size_t kBurstSize = 64;
constexpr auto kLongestBatch = std::chrono::seconds(5);

bool starts_with_folder(const std::string& path, const std::string& folder) {
  // The slash check keeps siblings apart: "notes/a" is under "notes", while "notes2" is not. The
  // folder itself doesn't count either, so callers compare for equality separately.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

Result<std::unique_ptr<Watcher>> Watcher::create(std::string root) {
  UniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify.valid())
    return Error::from_errno(ErrorCode::Io, std::string(text::kVaultOpenFailed), "inotify_init1");
  UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake.valid())
    return Error::from_errno(ErrorCode::Io, std::string(text::kVaultOpenFailed), "eventfd");
  std::unique_ptr<Watcher> watcher(new Watcher(std::move(root), std::move(inotify), std::move(wake)));
  watcher->watch_tree("");
  return watcher;
}

Watcher::Watcher(std::string root, UniqueFd inotify, UniqueFd wake)
    : m_root(std::move(root)), m_inotify(std::move(inotify)), m_wake(std::move(wake)) {}

Watcher::~Watcher() { stop(); }

void Watcher::start(Deliver deliver) {
  m_deliver = std::move(deliver);
  m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

void Watcher::stop() {
  // Makes a stop before start, or a second stop from the destructor, do nothing.
  if (!m_thread.joinable())
    return;
  // The stop flag must be set before the wake write, because the thread checks it as soon as poll
  // returns. Must not be called from the deliver callback, where the thread would be joining
  // itself.
  m_thread.request_stop();
  std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(m_wake.get(), &one, sizeof one);
  m_thread.join();
}

void Watcher::watch_tree(const std::string& relative) {
  std::string absolute = join_path(m_root, relative);
  int watch = ::inotify_add_watch(m_inotify.get(), absolute.c_str(), kFolderMask);
  if (watch < 0) {
    if (errno == ENOSPC)
      common::log_line("文件监视数量已达系统上限（fs.inotify.max_user_watches），部分外部修改可能不会被发现");
    return;
  }
  // The watch exists before the folder is listed, so a subfolder made meanwhile shows up in the
  // listing, as an event, or both. Seeing it twice is harmless: inotify returns the same
  // descriptor for a folder already watched.
  m_folder_by_watch[watch] = relative;
  DIR* dir = ::opendir(absolute.c_str());
  if (!dir)
    return;
  std::vector<std::string> children;
  while (auto* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.')
      continue;
    bool is_dir = entry->d_type == DT_DIR;
    // Some filesystems don't fill in the entry type, so the entry is examined itself, again
    // without following links.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat info {};
      is_dir = ::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
    }
    if (is_dir)
      children.push_back(relative.empty() ? std::string(entry->d_name) : relative + "/" + entry->d_name);
  }
  ::closedir(dir);
  // Recursing only after closedir keeps one directory handle open at a time, however deep the
  // tree.
  for (auto& child : children)
    watch_tree(child);
}

void Watcher::forget_tree(const std::string& relative) {
  // The kernel keeps watching a folder moved out of the vault; such watches are dropped here and
  // their events, which name an unknown watch, are ignored.
  for (auto it = m_folder_by_watch.begin(); it != m_folder_by_watch.end();) {
    if (it->second == relative || starts_with_folder(it->second, relative)) {
      ::inotify_rm_watch(m_inotify.get(), it->first);
      it = m_folder_by_watch.erase(it);
    } else {
      ++it;
    }
  }
}

void Watcher::read_events(WatchBatch& batch) {
  alignas(struct inotify_event) char buffer[65536];
  while (true) {
    ssize_t length = ::read(m_inotify.get(), buffer, sizeof buffer);
    // The descriptor is non-blocking, so a drained queue ends the loop with an error result
    // instead of waiting.
    if (length <= 0)
      return;
    for (char* cursor = buffer; cursor < buffer + length;) {
      auto* event = reinterpret_cast<struct inotify_event*>(cursor);
      // Advanced before any of the early exits below, by the header plus the padded name, so each
      // of them lands on the next event.
      cursor += sizeof(struct inotify_event) + event->len;
      // Tested before the map lookup because an overflow event carries no valid watch descriptor
      // and would be dropped there.
      if (event->mask & IN_Q_OVERFLOW) {
        batch.overflow = true;
        continue;
      }
      auto folder = m_folder_by_watch.find(event->wd);
      if (folder == m_folder_by_watch.end())
        continue;
      // The last event for a descriptor, sent once its watch is gone.
      if (event->mask & IN_IGNORED) {
        m_folder_by_watch.erase(folder);
        continue;
      }
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        if (folder->second.empty())
          batch.overflow = true;  // The vault folder itself went away or moved.
        continue;
      }
      if (event->len == 0 || event->name[0] == '.')
        continue;
      std::string child = folder->second.empty() ? std::string(event->name) : folder->second + "/" + event->name;
      if (event->mask & IN_ISDIR) {
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
          // Files put into the folder before its watch existed raised no event, so the whole
          // folder is reported. For a rename inside the vault the moved-from event comes first, so
          // the old paths are forgotten before the new ones are registered.
          watch_tree(child);
          batch.folders.insert(child);
        } else if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
          forget_tree(child);
          batch.folders.insert(child);
        }
        continue;
      }
      if (has_note_extension(event->name))
        batch.files.insert(std::move(child));
    }
  }
}

void Watcher::run(std::stop_token stop) {
  WatchBatch batch;
  auto batch_started = std::chrono::steady_clock::now();
  while (!stop.stop_requested()) {
    bool pending = batch.overflow || !batch.files.empty() || !batch.folders.empty();
    bool burst = batch.files.size() + batch.folders.size() >= kBurstSize || batch.overflow;
    // With nothing pending the wait is unlimited, and only an event or the wake descriptor ends
    // it. Three pending paths wait 12 ms for silence, 64 wait 250 ms.
    int timeout = pending ? (burst ? kBurstQuietMs : kQuietMs) : -1;
    struct pollfd fds[2] = {{m_inotify.get(), POLLIN, 0}, {m_wake.get(), POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout);
    if (ready < 0 && errno != EINTR)
      return;
    if (stop.stop_requested())
      return;
    if (ready > 0 && (fds[0].revents & POLLIN)) {
      if (!pending)
        batch_started = std::chrono::steady_clock::now();
      read_events(batch);
      // Polling again restarts the quiet period; the age limit still gets a batch delivered when
      // events never pause.
      if (std::chrono::steady_clock::now() - batch_started < kLongestBatch)
        continue;
    }
    if (batch.overflow || !batch.files.empty() || !batch.folders.empty()) {
      m_deliver(std::move(batch));
      // A move leaves the overflow flag set, so without this reset the next pass would deliver
      // again.
      batch = WatchBatch{};
    }
  }
}

}  // namespace tolvaren::vault
