/*
 * Works out what the service needs before it can be started: its runtime directory, a loopback
 * port, a search path and extra environment variables. The functions keep nothing in memory
 * between calls; boot runs them in turn and passes results along, and only the port file carries
 * over to the next launch. File system checks use the error_code overloads, so a path that cannot
 * be examined counts as absent instead of throwing.
 */
#include "launch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "text.h"
#include "utf8.h"

namespace tolvaren {

namespace fs = std::filesystem;

std::vector<fs::path> service_root_candidates(const std::optional<fs::path>& resource_dir) {
  if (!resource_dir)
    return {};
  return {*resource_dir / "runtime"};
}

fs::path service_entry(const fs::path& service_root) {
  return service_root / "server" / "dorede.mjs";
}

std::optional<fs::path> find_service_root(const std::vector<fs::path>& candidates) {
  for (const auto& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(service_entry(candidate), error))
      return candidate;
  }
  return std::nullopt;
}

std::string path_text(const fs::path& path) {
  return decode_utf8_lossy(path.native());
}

// Without candidates the head and tail are joined directly and no directory is named.
std::string runtime_not_found_message(const std::vector<fs::path>& candidates) {
  std::string message(text::kRuntimeNotFoundHead);
  for (std::size_t idx = 0; idx < candidates.size(); ++idx) {
    if (idx > 0)
      message += text::kRuntimeNotFoundSeparator;
    message += path_text(candidates[idx]);
  }
  return message + std::string(text::kRuntimeNotFoundTail);
}

namespace {

// Binds but never listens: bind alone shows whether the port can be had. With port 0 the kernel
// picks one, and getsockname is what reveals the number. The socket is closed before returning, so
// the service can bind the port itself.
Result<std::uint16_t> bind_loopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return Error::from_errno(errno, "");
  // The previous service's connections may linger in TIME_WAIT; a live listener still refuses.
  int reuse = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(fd);
    return Error::from_errno(error, "");
  }
  ::close(fd);
  return static_cast<std::uint16_t>(ntohs(address.sin_port));
}

}  // namespace

Result<std::uint16_t> reserve_loopback_port(std::optional<std::uint16_t> preferred) {
  // Zero counts as no preference. Any failure on the preferred port, not just one in use, falls
  // through to the kernel's choice.
  if (preferred && *preferred != 0) {
    auto port = bind_loopback(*preferred);
    if (!port.is_error())
      return port;
  }
  return bind_loopback(0);
}

std::optional<std::uint16_t> read_remembered_port(const fs::path& file) {
  std::ifstream in(file);
  unsigned long port = 0;
  // The wide type lets the range check see oversized numbers: 70000 is refused instead of wrapping
  // to 4464. A missing file fails the extraction and ends here too.
  if (!(in >> port) || port == 0 || port > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// Best effort: failures are not reported, and boot carries on with the port it has. Writing a
// temporary file beside the target and renaming it over means a reader finds the old number or the
// new one, not a half-written file.
void remember_port(const fs::path& file, std::uint16_t port) {
  std::error_code error;
  fs::create_directories(file.parent_path(), error);
  fs::path temporary = file;
  temporary += ".tmp";
  {
    // The inner scope closes the stream, and so flushes it, before the rename.
    std::ofstream out(temporary, std::ios::trunc);
    out << port << '\n';
    if (!out)
      return;
  }
  fs::rename(temporary, file, error);
}

// Order is priority, since a PATH lookup takes the first match: home tool directories, nvm
// versions, system directories, then the inherited path. Inherited elements are the only ones
// added without a directory check, and duplicates stay.
std::optional<std::string> assemble_search_path(const SearchPathInputs& inputs) {
  std::vector<std::string> directories;
  auto add_if_directory = [&](const fs::path& path) {
    if (inputs.is_directory(path))
      directories.push_back(path.string());
  };

  if (inputs.home) {
    const fs::path& home = *inputs.home;
    for (const char* tool : {".local/bin", ".npm-global/bin", ".volta/bin", ".bun/bin", ".cargo/bin", "Library/pnpm"})
      add_if_directory(home / tool);

    std::vector<fs::path> versions;
    std::error_code error;
    fs::directory_iterator listing(home / ".nvm" / "versions" / "node", error);
    // A missing nvm directory sets the error at construction, so the body never runs.
    for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
      fs::path bin = listing->path() / "bin";
      if (inputs.is_directory(bin))
        versions.push_back(bin);
    }
    // fs::path compares component by component, each component byte by byte.
    std::sort(versions.begin(), versions.end(), [](const fs::path& a, const fs::path& b) { return b < a; });
    for (const auto& bin : versions)
      directories.push_back(bin.string());
  }

  for (const char* system : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"})
    add_if_directory(system);

  if (inputs.inherited_path) {
    std::string_view rest = *inputs.inherited_path;
    // Splits at every colon and keeps empty elements: "/a::/b" gives "/a", "" and "/b". For the
    // last element colon is npos, and substr then takes the whole rest.
    while (true) {
      std::size_t colon = rest.find(':');
      directories.emplace_back(rest.substr(0, colon));
      if (colon == std::string_view::npos)
        break;
      rest.remove_prefix(colon + 1);
    }
  }

  std::string joined;
  for (std::size_t idx = 0; idx < directories.size(); ++idx) {
    // PATH cannot quote a colon, so the whole result is given up. Only directories under home can
    // cause this: inherited elements were split at colons and the fixed ones hold none.
    if (directories[idx].find(':') != std::string::npos)
      return std::nullopt;
    if (idx > 0)
      joined += ':';
    joined += directories[idx];
  }
  return joined;
}

std::vector<std::pair<std::string, std::string>> service_environment(std::uint16_t port, const fs::path& default_vault,
                                                                     int parent_pid,
                                                                     const std::optional<std::string>& search_path) {
  std::vector<std::pair<std::string, std::string>> environment = {
      {"QUOB_PORT", std::to_string(port)},
      {"QUOB_DEFAULT_VAULT", path_text(default_vault)},
      {"QUOB_PARENT_PID", std::to_string(parent_pid)},
      {"QUOB_TOKEN", ""},
  };
  // Without a search path no PATH is added, and the service keeps the inherited one.
  if (search_path)
    environment.emplace_back("PATH", *search_path);
  return environment;
}

}  // namespace tolvaren
