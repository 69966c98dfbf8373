/*
 * Spawns a Node script for one request, feeds it through a pipe on standard input and collects its
 * standard output until that closes, the deadline passes or the answer grows too large. The exit
 * status decides last whether the collected text counts as an answer. A call makes its own pipes
 * and process and reaps a started process before returning, so calls share no state here.
 */
#include "clip/helper_process.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "common/fd.h"
#include "common/log.h"
#include "common/text.h"

// POSIX leaves this declaration to the program; through it the helper gets the service's
// environment.
extern char** environ;

namespace tolvaren::clip {

using common::Error;
using common::ErrorCode;
using common::Result;

namespace {

// An article's Markdown is far below this; more means the helper went wrong.
constexpr std::size_t kLargestAnswer = 32 * 1024 * 1024;

std::string read_link(const std::string& path) {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

bool is_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// dorede runs under the launcher `node dorede.mjs`: its parent is the very runtime to use.
std::string node_runtime() {
  std::string parent = read_link("/proc/" + std::to_string(::getppid()) + "/exe");
  auto slash = parent.rfind('/');
  // Compares four characters after the last slash, so `/usr/bin/nodejs` passes too, while a shell
  // as parent falls through to `node` on PATH.
  if (!parent.empty() && parent.compare(slash + 1, 4, "node") == 0 && is_file(parent))
    return parent;
  return "node";
}

// In the package the helper sits in `clip/` beside the binary; in the build tree the binary is
// at build/cmake/server/ and the helper in the sources.
std::string helper_script() {
  std::string exe = read_link("/proc/self/exe");
  std::string folder = exe.substr(0, exe.rfind('/'));
  for (const std::string& candidate : {folder + "/clip/clip.mjs", folder + "/../../../server/clip/clip.mjs"}) {
    if (is_file(candidate))
      return candidate;
  }
  // With neither file present Node still starts, fails on this path and exits non-zero, so the
  // error detail names where the script was expected.
  return folder + "/clip/clip.mjs";
}

Error helper_failed(std::string detail) { return Error{ErrorCode::Internal, std::string(text::kClipHelperFailed), std::move(detail)}; }

}  // namespace

Result<std::string> run_helper(const std::string& request, std::chrono::milliseconds deadline) {
  int input[2];
  int output[2];
  // Close-on-exec keeps these ends out of other programs the service starts meanwhile; a leaked
  // write end would hold back end-of-file. The dup2 copies made below lack the flag, so the helper
  // keeps just those.
  if (::pipe2(input, O_CLOEXEC) != 0)
    return Error::from_errno(ErrorCode::Internal, std::string(text::kClipHelperFailed), "pipe");
  common::UniqueFd input_read(input[0]), input_write(input[1]);
  if (::pipe2(output, O_CLOEXEC) != 0)
    return Error::from_errno(ErrorCode::Internal, std::string(text::kClipHelperFailed), "pipe");
  common::UniqueFd output_read(output[0]), output_write(output[1]);

  std::string node = node_runtime();
  std::string script = helper_script();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output_write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Own process group, so a kill takes anything the helper started along.
  posix_spawnattr_setpgroup(&attributes, 0);
  // A signal mask is inherited across a spawn; emptying it stops signals blocked in the calling
  // thread from staying blocked in the helper.
  sigset_t no_signals;
  sigemptyset(&no_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  std::vector<char*> argv = {node.data(), script.data(), nullptr};
  pid_t pid = 0;
  int spawned = node.find('/') == std::string::npos
                    ? ::posix_spawnp(&pid, node.c_str(), &actions, &attributes, argv.data(), environ)
                    : ::posix_spawn(&pid, node.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    // posix_spawn returns its error number instead of setting errno, which is where from_errno
    // looks.
    errno = spawned;
    return Error::from_errno(ErrorCode::Internal, std::string(text::kClipHelperFailed), "spawn " + node);
  }
  // The parent has to drop its copy of the write end, or reading the answer would never reach
  // end-of-file.
  input_read = common::UniqueFd();
  output_write = common::UniqueFd();

  // The request is small; the pipe buffer takes it whole before the helper reads a byte.
  std::size_t written = 0;
  while (written < request.size()) {
    ssize_t n = ::write(input_write.get(), request.data() + written, request.size() - written);
    if (n <= 0)
      break;
    written += static_cast<std::size_t>(n);
  }
  // Closing the parent's write end is what gives the helper end-of-file on its input.
  input_write = common::UniqueFd();

  std::string answer;
  auto until = std::chrono::steady_clock::now() + deadline;
  bool timed_out = false;
  while (true) {
    // The remaining time is recomputed each round, so partial output doesn't extend the deadline:
    // with 15000 ms and output after 4000, the next poll waits at most 11000.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd ready{output_read.get(), POLLIN, 0};
    int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR)
      continue;
    if (polled <= 0) {
      timed_out = polled == 0;
      break;
    }
    char buffer[65536];
    ssize_t n = ::read(output_read.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    answer.append(buffer, static_cast<std::size_t>(n));
    if (answer.size() > kLargestAnswer)
      break;
  }
  // The kill below passes a negative pid to address the process group, whose id equals the
  // helper's pid because setpgroup was given 0.
  bool finished = !timed_out && answer.size() <= kLargestAnswer;
  if (!finished)
    ::kill(-pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out)
    return Error{ErrorCode::Unavailable, std::string(text::kClipTimeout), "clip helper ran past its deadline"};
  if (!finished)
    return helper_failed("clip helper answer too large");
  // The detail holds the raw wait status: on Linux, exit code 1 appears as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return helper_failed("clip helper " + node + " " + script + " exited with " + std::to_string(status));
  return answer;
}

}  // namespace tolvaren::clip
