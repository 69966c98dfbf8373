/*
 * Lets one launch own a Unix socket and has later launches pass it their arguments and working
 * directory. acquire first offers the request to a running instance and binds the socket itself if
 * nobody takes it. listen then starts a thread that accepts one peer at a time, reads a line of
 * JSON, answers with one byte and runs the callback on that same thread. The destructor wakes the
 * thread through a pipe and joins it before closing the descriptors the thread uses.
 */
#include "single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "socket_io.h"

namespace tolvaren::shell {

namespace {

constexpr std::chrono::milliseconds kHandOverTimeout{2000};

bool fill_address(const std::filesystem::path& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // The terminating zero must fit too: with the 108 bytes Linux gives sun_path, a path of 107
  // bytes is accepted and one of 108 is refused.
  if (text.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

enum class Forward { Delivered, NobodyListening, Failed };

// Delivered means that the answer byte came back. A peer that accepts but closes without answering
// counts as Failed.
Forward forward_to_running_instance(const std::filesystem::path& socket_path, const LaunchRequest& request) {
  sockaddr_un address;
  if (!fill_address(socket_path, address))
    return Forward::Failed;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return Forward::Failed;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    ::close(fd);
    // A refused connection means a socket file without a listener, ENOENT means no file at all.
    // Other errors prove neither, so they must not lead to the file being removed.
    return error == ECONNREFUSED || error == ENOENT ? Forward::NobodyListening : Forward::Failed;
  }
  set_socket_timeouts(fd, kHandOverTimeout);
  nlohmann::json message = {{"arguments", request.arguments}, {"cwd", request.cwd}};
  // Arguments may hold bytes that are not UTF-8; they are replaced, where dump would throw by
  // default. Line feeds inside strings are escaped, so the only raw one ends the message.
  bool sent = send_all(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
  char acknowledgement = 0;
  bool acknowledged = sent && ::recv(fd, &acknowledgement, 1, 0) == 1;
  ::close(fd);
  return acknowledged ? Forward::Delivered : Forward::Failed;
}

int listen_on(const std::filesystem::path& socket_path) {
  sockaddr_un address;
  if (!fill_address(socket_path, address))
    return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Checks only that the path itself is a socket of this user, without following a symbolic link.
// That nobody listens on it must be established by the caller.
bool is_stale_socket(const std::filesystem::path& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid();
}

// The kernel records these credentials, so the peer cannot choose them in its message.
bool peer_is_same_user(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

std::optional<LaunchRequest> read_request(int fd) {
  set_socket_timeouts(fd, kHandOverTimeout);
  std::string line;
  char buffer[1024];
  // Stops at the line feed or at about 1 MiB, so a peer cannot make the buffer grow without end.
  while (line.find('\n') == std::string::npos && line.size() < 1 << 20) {
    ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR)
      continue;
    if (received <= 0)
      break;
    line.append(buffer, static_cast<std::size_t>(received));
  }
  // With exceptions turned off, malformed or empty text gives a discarded value, which is not an
  // object and is rejected below.
  auto message = nlohmann::json::parse(line.substr(0, line.find('\n')), nullptr, false);
  if (!message.is_object())
    return std::nullopt;
  LaunchRequest request;
  if (auto arguments = message.find("arguments"); arguments != message.end() && arguments->is_array()) {
    for (const auto& argument : *arguments) {
      if (argument.is_string())
        request.arguments.push_back(argument.get<std::string>());
    }
  }
  if (auto cwd = message.find("cwd"); cwd != message.end() && cwd->is_string())
    request.cwd = cwd->get<std::string>();
  return request;
}

}  // namespace

Result<std::filesystem::path> single_instance_socket_path(const std::string& identifier) {
  const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
  if (runtime_dir && *runtime_dir)
    return std::filesystem::path(runtime_dir) / (identifier + ".sock");

  std::error_code error;
  auto folder = std::filesystem::temp_directory_path(error) / (identifier + "-" + std::to_string(::getuid()));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return Error::from_errno(errno, "mkdir " + folder.string());
  // lstat does not follow links, so a symbolic link under this name fails the directory check. For
  // the permissions, 0700 & 0077 is 0 and passes, while 0750 & 0077 is 0050 and is refused.
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0)
    return Error::from_errno(errno, "stat " + folder.string());
  // Someone else's folder, or one others can enter, could hand us a socket they listen on.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0)
    return Error::with_detail(folder.string() + " is not a private folder of this user");
  return folder / "instance.sock";
}

SingleInstance::SingleInstance(int listen_fd, std::filesystem::path socket_path)
    : m_listen_fd(listen_fd), m_socket_path(std::move(socket_path)) {}

SingleInstance::~SingleInstance() {
  if (m_thread.joinable()) {
    char wake = 1;
    [[maybe_unused]] auto written = ::write(m_wake_pipe[1], &wake, 1);
    m_thread.join();
  }
  for (int fd : m_wake_pipe) {
    if (fd >= 0)
      ::close(fd);
  }
  // Only an instance that bound the socket removes its file; one created with -1 leaves the path
  // alone.
  if (m_listen_fd >= 0) {
    ::close(m_listen_fd);
    ::unlink(m_socket_path.c_str());
  }
}

SingleInstance::Acquired SingleInstance::acquire(const std::filesystem::path& socket_path,
                                                 const LaunchRequest& request) {
  // The second round serves a launch that found nobody listening and then lost the race to bind:
  // it now forwards to the winner.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Forward forwarded = forward_to_running_instance(socket_path, request);
    if (forwarded == Forward::Delivered)
      return {Role::Forwarded, nullptr};
    if (forwarded == Forward::NobodyListening && is_stale_socket(socket_path))
      ::unlink(socket_path.c_str());
    int fd = listen_on(socket_path);
    if (fd >= 0)
      return {Role::Primary, std::unique_ptr<SingleInstance>(new SingleInstance(fd, socket_path))};
    // Another launch may have bound the socket between our attempts; ask it once more.
    if (errno != EADDRINUSE)
      break;
  }
  // Without a socket the program still starts as primary; listen then does nothing and later
  // launches cannot reach it.
  return {Role::Primary, std::unique_ptr<SingleInstance>(new SingleInstance(-1, socket_path))};
}

// Does nothing without a socket or when the thread is already running.
void SingleInstance::listen(std::function<void(LaunchRequest)> on_launch) {
  if (m_listen_fd < 0 || m_thread.joinable())
    return;
  if (::pipe2(m_wake_pipe, O_CLOEXEC) != 0)
    return;
  m_thread = std::thread([this, on_launch = std::move(on_launch)] {
    while (true) {
      pollfd fds[2] = {{m_listen_fd, POLLIN, 0}, {m_wake_pipe[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR)
          continue;
        return;
      }
      // Checked before accepting, so shutdown does not wait for another peer to be served.
      if (fds[1].revents)
        return;
      int peer = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0)
        continue;
      std::optional<LaunchRequest> request;
      if (peer_is_same_user(peer))
        request = read_request(peer);
      // Answered before the callback runs, so the other launch does not wait for it. A peer
      // without a valid request gets no byte and sees a failed hand-over.
      if (request)
        send_all(peer, "1");
      ::close(peer);
      if (request)
        on_launch(std::move(*request));
    }
  });
}

}  // namespace tolvaren::shell
