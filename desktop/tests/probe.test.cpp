/*
 * Exercises the readiness probe against small loopback servers started in the same process.
 * FakeService accepts connections on its own thread and passes each one to a handler with its
 * number, so a handler can answer differently on later attempts. The probe runs on the test thread
 * until it reports Ready, TimedOut or Cancelled, with shortened timings so that failing cases end
 * quickly. The answer format, the shipped timings and the failure message are checked without a
 * server.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

#include "probe.h"

using namespace tolvaren;
using namespace std::chrono_literals;

namespace {

// A loopback server that hands each accepted connection (and its number) to `serve`.
class FakeService {
 public:
  using Serve = std::function<void(int fd, int connection)>;
  explicit FakeService(Serve serve) : m_serve(std::move(serve)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the kernel picks a free one and getsockname reads it back. Listening
    // begins before the thread starts, so a client can connect as soon as the constructor returns
    // and waits in the queue until accepted.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, 16);
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] {
      while (!m_stop) {
        pollfd wait{m_fd, POLLIN, 0};
        // Waiting at most 50 ms at a time lets the loop notice m_stop when nobody connects. A
        // blocking accept would leave the destructor stuck in join.
        if (::poll(&wait, 1, 50) != 1)
          continue;
        int peer = ::accept(m_fd, nullptr, nullptr);
        if (peer < 0)
          continue;
        // Numbers start at 0. The handler runs on this thread, so connections are served one at a
        // time, and it must leave the descriptor open because the loop closes it.
        m_serve(peer, m_connections++);
        ::close(peer);
      }
    });
  }
  ~FakeService() {
    // The flag must be set before the join, or the thread would not end. The listening socket is
    // closed only after the join, so the loop never polls a closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_fd);
  }
  std::uint16_t port() const { return m_port; }
  int connections() const { return m_connections; }

 private:
  Serve m_serve;
  int m_fd = -1;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  std::thread m_thread;
};

// Collects bytes until the blank line that ends an HTTP header, as a request may arrive in pieces.
// Searching the whole text finds an end mark split across two reads. If the peer closes or an
// error occurs, what has arrived so far is returned.
std::string read_request(int fd) {
  std::string request;
  char buffer[256];
  while (request.find("\r\n\r\n") == std::string::npos) {
    ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0)
      break;
    request.append(buffer, static_cast<std::size_t>(received));
  }
  return request;
}

FakeService::Serve answer(std::string text) {
  return [text](int fd, int) {
    // The request is read before answering because closing a socket with unread data can reset the
    // connection and lose the answer. MSG_NOSIGNAL keeps a peer that hung up from ending the
    // process with SIGPIPE.
    read_request(fd);
    ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
  };
}

// Quick timings for tests; the shipped ones stay in ProbeTiming's defaults.
ProbeTiming quick(std::chrono::milliseconds deadline) {
  return {deadline, 400ms, 200ms, 20ms};
}

}  // namespace

// "HTTP/1.1 200" is exactly twelve bytes, so "HTTP/1.1 20" with eleven fails. Matching starts at
// the first byte and respects case, so a stray leading byte or a lower-case name fails too.
TEST(ReadyAnswer, NeedsTwelveBytesOfAnHttp1StatusLineWith200) {
  struct Case {
    std::string answer;
    bool ready;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", true},
      {"HTTP/1.0 200 OK", true},
      {"HTTP/1.1 200", true},
      {"HTTP/1.1 2000 whatever", true},  // only the first twelve bytes count
      {"HTTP/1.1 20", false},
      {"HTTP/1.1 503 Service Unavailable", false},
      {"HTTP/2 200 OK", false},
      {"http/1.1 200 OK", false},
      {"", false},
      {"\xFFHTTP/1.1 200", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_ready_answer(c.answer), c.ready) << c.answer;
}

TEST(Probe, SendsExactlyTheHealthRequest) {
  std::string received;
  FakeService service([&](int fd, int) {
    // Written on the server's thread before the answer goes out, so the text is complete once the
    // probe reports Ready.
    received = read_request(fd);
    ::send(fd, "HTTP/1.1 200 OK\r\n\r\n", 19, MSG_NOSIGNAL);
  });
  EXPECT_EQ(wait_until_ready(service.port(), quick(2s), nullptr), ProbeOutcome::Ready);
  EXPECT_EQ(received, "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(service.port()) +
                          "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(service.connections(), 1);
}

// A wrong or short answer is not final: the probe tries again until the 800 ms deadline, so those
// cases end as TimedOut.
TEST(Probe, OutcomesForServicesThatAnswerInDifferentWays) {
  struct Case {
    const char* name;
    FakeService::Serve serve;
    ProbeOutcome expected;
  } cases[] = {
      {"twelve bytes then close", answer("HTTP/1.1 200"), ProbeOutcome::Ready},
      {"eleven bytes then close", answer("HTTP/1.1 20"), ProbeOutcome::TimedOut},
      {"HTTP/2", answer("HTTP/2 200\r\n\r\n"), ProbeOutcome::TimedOut},
      {"accepts and never answers", [](int fd, int) { read_request(fd), std::this_thread::sleep_for(400ms); },
       ProbeOutcome::TimedOut},
      {"503 three times, then 200",
       [](int fd, int connection) {
         // Connections 0, 1 and 2 get a 503 and connection 3 gets the 200, so Ready is reached
         // only by retrying.
         read_request(fd);
         std::string text = connection < 3 ? "HTTP/1.1 503 Service Unavailable\r\n\r\n" : "HTTP/1.1 200 OK\r\n\r\n";
         ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
       },
       ProbeOutcome::Ready},
  };
  for (auto& c : cases) {
    // A new service for each case restarts the connection numbers at 0.
    FakeService service(c.serve);
    EXPECT_EQ(wait_until_ready(service.port(), quick(800ms), nullptr), c.expected) << c.name;
  }
}

TEST(Probe, GivesUpAfterTheDeadlineWhenNothingListensAndStopsWhenCancelled) {
  std::uint16_t port = 0;
  {
    // Starting a service and destroying it at once yields a port number on which this process no
    // longer listens.
    FakeService gone(answer(""));
    port = gone.port();
  }
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(wait_until_ready(port, quick(500ms), nullptr), ProbeOutcome::TimedOut);
  auto waited = std::chrono::steady_clock::now() - started;
  // The lower bound shows that a refused connection does not end the wait early.
  EXPECT_GE(waited, 500ms);
  EXPECT_LT(waited, 3s);

  int checks = 0;
  // The callback first returns true on its third call, so cancellation has to win over the
  // ten-second deadline.
  EXPECT_EQ(wait_until_ready(port, quick(10s), [&] { return ++checks == 3; }), ProbeOutcome::Cancelled);
}

TEST(Probe, TheShippedDeadlineIsThirtySeconds) {
  // The not-ready message names 30 seconds in its text, so the two have to change together.
  EXPECT_EQ(ProbeTiming{}.deadline, 30s);
  EXPECT_EQ(ProbeTiming{}.connect_timeout, 400ms);
  EXPECT_EQ(ProbeTiming{}.io_timeout, 1s);
  EXPECT_EQ(ProbeTiming{}.pause, 150ms);
}

TEST(NotReadyMessage, CarriesTheLastTwentyLinesOrSaysThereWereNone) {
  SidecarLog empty;
  EXPECT_EQ(not_ready_message(empty), "dorede 没有在 30 秒内就绪。\n\ndorede 没有输出日志。");

  SidecarLog log;
  for (int line = 1; line <= 35; ++line)
    log.append("[agentd] " + std::to_string(line));
  std::string expected = "dorede 没有在 30 秒内就绪。\n\n";
  // Of 35 lines the last twenty begin at 35 - 20 + 1 = 16. Newlines stand between lines, with none
  // after the last.
  for (int line = 16; line <= 35; ++line)
    expected += "[agentd] " + std::to_string(line) + (line < 35 ? "\n" : "");
  EXPECT_EQ(not_ready_message(log), expected);
}
