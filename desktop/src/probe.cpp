/*
 * Finds out over a plain loopback socket whether the service is up. wait_until_ready repeats
 * probe_once, which opens a new connection for each attempt, and passes the bytes received to
 * is_ready_answer. An attempt that fails before any answer yields an empty string, which simply
 * reads as not ready. After a timeout, not_ready_message builds the user's text from the end of
 * the service log.
 */
#include "probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "shell/socket_io.h"
#include "text.h"
#include "utf8.h"

namespace tolvaren {

namespace {

// Owns the descriptor, so every return in probe_once closes it. Copying is deleted because two
// owners would close the same number twice; a negative value from a failed socket call is held but
// not closed.
class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0)
      ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// Non-blocking mode lets poll bound the wait. The old flags return only on success, because after
// a failure the caller discards the socket.
bool connect_with_timeout(int fd, std::uint16_t port, std::chrono::milliseconds timeout) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (errno != EINPROGRESS)
      return false;
    pollfd wait{fd, POLLOUT, 0};
    if (::poll(&wait, 1, static_cast<int>(timeout.count())) != 1)
      return false;
    // Writable means only that the attempt has finished; SO_ERROR says how, for example with
    // ECONNREFUSED while nothing is listening yet.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      return false;
  }
  ::fcntl(fd, F_SETFL, flags);
  return true;
}

}  // namespace

std::string health_request(std::uint16_t port) {
  // Connection: close asks the server to end the stream after its answer, so reading a short one
  // need not wait for the timeout.
  return "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n";
}

bool is_ready_answer(std::string_view answer) {
  std::string decoded = decode_utf8_lossy(answer);
  // "HTTP/1.1 200" is exactly 12 characters; other codes, 204 included, do not count as ready.
  if (decoded.size() < 12)
    return false;
  std::string_view status(decoded.data(), 12);
  return status == "HTTP/1.1 200" || status == "HTTP/1.0 200";
}

std::string probe_once(std::uint16_t port, const ProbeTiming& timing) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0 || !connect_with_timeout(socket.get(), port, timing.connect_timeout))
    return {};
  shell::set_socket_timeouts(socket.get(), timing.io_timeout);
  if (!shell::send_all(socket.get(), health_request(port)))
    return {};
  std::string answer;
  char buffer[kLargestRead];
  // Stops once 32 bytes are in. Reads bring at most 64, so the answer never exceeds 31 + 64 = 95
  // bytes.
  while (answer.size() < kAnswerBytesWanted) {
    ssize_t received = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR)
      continue;
    // End of stream, timeout and error all stop here, and whatever arrived before is still
    // returned.
    if (received <= 0)
      break;
    answer.append(buffer, static_cast<std::size_t>(received));
  }
  return answer;
}

ProbeOutcome wait_until_ready(std::uint16_t port, const ProbeTiming& timing, const std::function<bool()>& cancelled) {
  auto deadline = std::chrono::steady_clock::now() + timing.deadline;
  while (true) {
    // Probing comes before the deadline check, so even a zero deadline gets one attempt, and an
    // attempt begun just in time may finish late and still count.
    if (is_ready_answer(probe_once(port, timing)))
      return ProbeOutcome::Ready;
    if (std::chrono::steady_clock::now() >= deadline)
      return ProbeOutcome::TimedOut;
    if (cancelled && cancelled())
      return ProbeOutcome::Cancelled;
    std::this_thread::sleep_for(timing.pause);
  }
}

std::string not_ready_message(const SidecarLog& log) {
  std::vector<std::string> lines = log.tail(kLogLinesInMessage);
  std::string tail;
  for (std::size_t idx = 0; idx < lines.size(); ++idx) {
    if (idx > 0)
      tail += '\n';
    tail += lines[idx];
  }
  if (lines.empty())
    tail = text::kNoServiceOutput;
  return std::string(text::kNotReadyHead) + std::to_string(kReadinessDeadlineSeconds) +
         std::string(text::kNotReadyTail) + "\n\n" + tail;
}

}  // namespace tolvaren
