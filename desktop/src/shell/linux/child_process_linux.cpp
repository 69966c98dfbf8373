// Child processes on Linux: posix_spawn with pipes, a process file descriptor for signals, and one
// reader thread per child that turns the pipes into line events and reaps the child.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <thread>

#include "../sidecar.h"

// The inherited environment, which merged_environment copies before anything is added to it.
extern char** environ;

namespace tolvaren::shell {

namespace {

// Raw system call: a new descriptor, or -1 with errno set.
int pidfd_open(int pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfd_send_signal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Splits one pipe's bytes into lines; a last line without a line feed is delivered at the end.
class LineSplitter {
 public:
  // Keeps a reference to the stream, which must outlive the splitter; supervise guarantees that by
  // holding a shared_ptr.
  LineSplitter(OutputEvent::Kind kind, OutputStream& stream) : m_kind(kind), m_stream(stream) {}

  // Cuts off each finished line and keeps the rest for the next call. Feeding "ab\ncd" delivers
  // "ab" and leaves "cd"; a following "e\n" delivers "cde". An empty line becomes an event with
  // empty bytes.
  void feed(const char* data, std::size_t size) {
    m_pending.append(data, size);
    std::size_t start = 0;
    for (std::size_t newline; (newline = m_pending.find('\n', start)) != std::string::npos; start = newline + 1)
      m_stream.push({m_kind, m_pending.substr(start, newline - start), {}, {}});
    // Dropping the consumed part once, after the loop, keeps the offsets in `start` valid and
    // avoids shifting the buffer for each line.
    m_pending.erase(0, start);
  }

  void finish() {
    if (!m_pending.empty())
      m_stream.push({m_kind, std::move(m_pending), {}, {}});
    // A moved-from string has an unspecified value, so it is emptied explicitly.
    m_pending.clear();
  }

 private:
  OutputEvent::Kind m_kind;
  OutputStream& m_stream;
  std::string m_pending;
};

// Reads what `fd` has now. Returns false once the pipe is closed or broken.
bool read_available(int fd, LineSplitter& splitter, OutputStream& stream) {
  // Relies on the descriptor being non-blocking, as spawn_child sets it: the loop runs until
  // EAGAIN. On a blocking pipe it would hang here and supervise would not notice the child's exit.
  char buffer[8192];
  while (true) {
    ssize_t received = ::read(fd, buffer, sizeof buffer);
    if (received > 0) {
      splitter.feed(buffer, static_cast<std::size_t>(received));
      continue;
    }
    if (received == 0)
      return false;
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN)
      return true;
    stream.push({OutputEvent::Kind::Error, std::strerror(errno), {}, {}});
    return false;
  }
}

// Sets either the code or the signal: exit(3) gives code 3 and no signal, death by SIGKILL gives
// signal 9 and no code.
OutputEvent termination_event(int status) {
  OutputEvent event{OutputEvent::Kind::Terminated, {}, {}, {}};
  if (WIFEXITED(status))
    event.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    event.signal = WTERMSIG(status);
  return event;
}

// Body of the detached reader thread. It owns the three descriptors and closes them at the end,
// and its shared_ptr keeps the stream alive even if the caller has dropped the handle.
void supervise(int pid, int pidfd, int stdout_fd, int stderr_fd, std::shared_ptr<OutputStream> stream) {
  LineSplitter out(OutputEvent::Kind::Stdout, *stream);
  LineSplitter err(OutputEvent::Kind::Stderr, *stream);
  bool out_open = true;
  bool err_open = true;
  bool exited = false;
  int status = 0;
  while (!exited) {
    // poll ignores negative descriptors. A pipe that has ended is passed as -1, since it would
    // otherwise report a hang-up on each round and turn the loop into a busy spin.
    pollfd fds[3] = {
        {out_open ? stdout_fd : -1, POLLIN, 0}, {err_open ? stderr_fd : -1, POLLIN, 0}, {pidfd, POLLIN, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR)
        continue;
      stream->push({OutputEvent::Kind::Error, std::strerror(errno), {}, {}});
      break;
    }
    // Any event counts, not just POLLIN: a hang-up arrives as POLLHUP, and only a read then tells
    // whether data is left.
    if (out_open && fds[0].revents)
      out_open = read_available(stdout_fd, out, *stream);
    if (err_open && fds[1].revents)
      err_open = read_available(stderr_fd, err, *stream);
    // A process descriptor becomes readable when its process ends, so the waitpid below collects
    // the status without a long wait.
    if (fds[2].revents) {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      exited = true;
    }
  }
  // The child is gone: take what its pipes still hold. A grandchild that kept them open does
  // not hold the stream back.
  if (out_open)
    read_available(stdout_fd, out, *stream);
  if (err_open)
    read_available(stderr_fd, err, *stream);
  // Unfinished last lines go out before the termination event, so that the event follows all
  // output read here.
  out.finish();
  err.finish();
  if (exited)
    stream->push(termination_event(status));
  ::close(stdout_fd);
  ::close(stderr_fd);
  ::close(pidfd);
  // Closing comes after the last push; a reader still gets the queued events before the stream
  // ends.
  stream->close();
}

// Builds "name=value" strings with added values replacing inherited ones in place. Inherited A=1,
// B=2 with added B=3, C=4 gives A=1, B=3, C=4. `index` maps each name to its position in
// `entries`.
std::vector<std::string> merged_environment(const std::vector<std::pair<std::string, std::string>>& added) {
  std::map<std::string, std::size_t> index;
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string text = *entry;
    index[text.substr(0, text.find('='))] = entries.size();
    entries.push_back(std::move(text));
  }
  for (const auto& [name, value] : added) {
    std::string text = name + "=" + value;
    if (auto found = index.find(name); found != index.end()) {
      entries[found->second] = std::move(text);
      continue;
    }
    index[name] = entries.size();
    entries.push_back(std::move(text));
  }
  return entries;
}

void close_pair(int fds[2]) {
  for (int idx = 0; idx < 2; ++idx) {
    if (fds[idx] >= 0)
      ::close(fds[idx]);
  }
}

}  // namespace

ChildProcess::ChildProcess(int pid, int pidfd, int stdin_fd) : m_pid(pid), m_pidfd(pidfd), m_stdin_fd(stdin_fd) {}

// Closes the write end of the child's standard input, so the child reads end of file there. The
// child is not signalled and may run on.
ChildProcess::~ChildProcess() {
  if (m_pidfd >= 0)
    ::close(m_pidfd);
  ::close(m_stdin_fd);
}

Result<void> ChildProcess::send_signal(int signal) const {
  // The descriptor is negative when spawn_child could neither duplicate nor reopen it.
  if (m_pidfd < 0)
    return Error::with_detail("no process descriptor for " + std::to_string(m_pid));
  if (pidfd_send_signal(m_pidfd, signal) != 0)
    return Error::from_errno(errno, "signal " + std::to_string(signal) + " to " + std::to_string(m_pid));
  return {};
}

Result<SpawnedChild> spawn_child(const ChildCommand& command) {
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    // Saved first, because closing the pipes may overwrite errno. Pairs that were not created
    // still hold -1 and are skipped.
    int error = errno;
    close_pair(in), close_pair(out), close_pair(err);
    return Error::from_errno(error, "pipe");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lose the close-on-exec flag while the originals keep it, so the child
  // ends up with just its three standard streams from these pipes.
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  if (!command.cwd.empty())
    posix_spawn_file_actions_addchdir_np(&actions, command.cwd.c_str());

  // The host's own signal mask and handlers must not leak into the child.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t no_signals, all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  posix_spawnattr_setsigmask(&attributes, &no_signals);
  posix_spawnattr_setsigdefault(&attributes, &all_signals);
  // Without these flags the mask and the default set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argument_texts{command.program.string()};
  argument_texts.insert(argument_texts.end(), command.arguments.begin(), command.arguments.end());
  // These pointers lead into argument_texts, which must not change or go away before posix_spawn
  // returns; the same holds for envp and environment.
  std::vector<char*> argv;
  for (auto& text : argument_texts)
    argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = merged_environment(command.added_environment);
  std::vector<char*> envp;
  for (auto& text : environment)
    envp.push_back(text.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  // The program is taken as a path, with no search through PATH. Failure is reported by the
  // returned error number, not through errno.
  int spawned = ::posix_spawn(&pid, command.program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(in[0]), ::close(out[1]), ::close(err[1]);
  if (spawned != 0) {
    ::close(in[1]), ::close(out[0]), ::close(err[0]);
    return Error::from_errno(spawned, command.program.string());
  }

  // The child has not been reaped yet, since the supervisor starts later, so the pid still names
  // it even if it has already ended.
  int pidfd = pidfd_open(pid);
  if (pidfd < 0) {
    int error = errno;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(in[1]), ::close(out[0]), ::close(err[0]);
    return Error::from_errno(error, "pidfd_open");
  }
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  ::fcntl(err[0], F_SETFL, O_NONBLOCK);

  // The supervisor owns one process descriptor and the handle another, so either may go first.
  int handle_pidfd = ::fcntl(pidfd, F_DUPFD_CLOEXEC, 0);
  // Reopening by pid has to happen before the supervisor thread starts, because that thread may
  // reap the child and free the pid.
  if (handle_pidfd < 0)
    handle_pidfd = pidfd_open(pid);
  auto stream = std::make_shared<OutputStream>();
  std::thread(supervise, pid, pidfd, out[0], err[0], stream).detach();
  return SpawnedChild{std::make_unique<ChildProcess>(pid, handle_pidfd, in[1]), stream};
}

}  // namespace tolvaren::shell
