#pragma once

// The child-process facility: starts a program with piped standard streams and delivers its output
// line by line as events, ending with its termination.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../result.h"

namespace tolvaren::shell {

struct OutputEvent {
  enum class Kind { Stdout, Stderr, Error, Terminated };
  Kind kind;
  std::string bytes;  // the line without its line feed (Stdout, Stderr) or the error text
  std::optional<int> code;
  std::optional<int> signal;
};

/// A queue of output events; `next` blocks until an event arrives or the stream has ended.
/// Safe from any thread.
class OutputStream {
 public:
  std::optional<OutputEvent> next();
  void push(OutputEvent event);
  void close();

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<OutputEvent> m_events;
  bool m_closed = false;
};

/// A running child. Signals go through a process file descriptor, so a process id that the
/// system has handed to another process after the child ended is never signalled.
class ChildProcess {
 public:
  ChildProcess(int pid, int pidfd, int stdin_fd);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int pid() const { return m_pid; }
  /// Sends `signal` (0 only checks that the process is still there).
  Result<void> send_signal(int signal) const;
  bool is_running() const { return !send_signal(0).is_error(); }
  /// Ends the process forcefully.
  Result<void> kill() const { return send_signal(9); }

 private:
  int m_pid;
  int m_pidfd;
  int m_stdin_fd;
};

struct ChildCommand {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::filesystem::path cwd;
  std::vector<std::pair<std::string, std::string>> added_environment;  // on top of the inherited one
};

struct SpawnedChild {
  std::unique_ptr<ChildProcess> process;
  std::shared_ptr<OutputStream> output;
};

/// Starts `command`. Safe from any thread.
Result<SpawnedChild> spawn_child(const ChildCommand& command);

}  // namespace tolvaren::shell
