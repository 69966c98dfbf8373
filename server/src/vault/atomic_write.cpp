#include "vault/atomic_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "common/fd.h"
#include "common/text.h"

namespace tolvaren::vault {

using common::Error;
using common::ErrorCode;
using common::Result;
using common::UniqueFd;

namespace {

constexpr std::string_view kTempMarker = ".tmp-dorede-";

std::string temp_path_for(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  auto slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return directory + "/." + name + std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

Error write_error(std::string what) {
  return Error::from_errno(ErrorCode::Io, std::string(text::kWriteFailed), std::move(what));
}

}  // namespace

Result<void> fsync_directory(const std::string& directory) {
  UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid())
    return write_error("open " + directory);
  if (::fsync(fd.get()) != 0)
    return write_error("fsync " + directory);
  return {};
}

Result<void> write_file_atomically(const std::string& path, std::string_view data, unsigned new_file_mode) {
  std::string temp = temp_path_for(path);
  mode_t mode = static_cast<mode_t>(new_file_mode);
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0)
    mode = existing.st_mode & 07777;

  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd.valid())
    return write_error("open " + temp);
  auto fail = [&](std::string what) -> Result<void> {
    auto error = write_error(std::move(what));
    fd.close();
    ::unlink(temp.c_str());
    return error;
  };
  if (existing.st_mode != 0 && ::fchmod(fd.get(), mode) != 0)
    return fail("fchmod " + temp);
  std::size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(fd.get(), data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail("write " + temp);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0)
    return fail("fsync " + temp);
  fd.close();
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    auto error = write_error("rename " + temp + " -> " + path);
    ::unlink(temp.c_str());
    return error;
  }
  auto slash = path.rfind('/');
  return fsync_directory(slash == std::string::npos ? "." : path.substr(0, slash));
}

Result<std::string> read_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid())
    return Error::from_errno(errno == ENOENT ? ErrorCode::NotFound : ErrorCode::Io,
                             std::string(errno == ENOENT ? text::kNotFound : text::kReadFailed),
                             "open " + path);
  std::string data;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0)
    data.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return Error::from_errno(ErrorCode::Io, std::string(text::kReadFailed), "read " + path);
    }
    if (n == 0)
      break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

void remove_stale_temp_files(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (!dir)
    return;
  while (auto* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name.size() > 1 && name.front() == '.' && name.find(kTempMarker) != std::string_view::npos)
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace tolvaren::vault
