// dorede: the local service that owns the vault and serves the client and its API on loopback.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "app/service_state.h"
#include "common/log.h"
#include "events/hub.h"
#include "http/server.h"
#include "vault/location.h"

using namespace tolvaren;

namespace {

constexpr int kDefaultPort = 4317;
// What is left of the one second SIGTERM allows once the vault is closed.
constexpr auto kStopGrace = std::chrono::milliseconds(700);

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string executable_folder() {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0)
    return ".";
  std::string path(buffer, static_cast<std::size_t>(length));
  return path.substr(0, path.rfind('/'));
}

// The client's files: `{runtime root}/dist` in the package; beside the binary or at the top of
// the repository when the service runs from the build tree.
std::string find_client_folder() {
  char cwd[PATH_MAX];
  std::string working = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
  for (const std::string& candidate : {working + "/dist", executable_folder() + "/../dist",
                                       executable_folder() + "/../../../dist"}) {
    if (is_directory(candidate))
      return candidate;
  }
  return working + "/dist";
}

int port_from_environment() {
  const char* text = std::getenv("QUOB_PORT");
  if (!text || !*text)
    return kDefaultPort;
  char* end = nullptr;
  long port = std::strtol(text, &end, 10);
  if (*end != '\0' || port <= 0 || port > 65535)
    return -1;
  return static_cast<int>(port);
}

// The host may die without stopping us (a crash, SIGKILL); its pid going away ends the service.
void watch_parent(pid_t parent, std::stop_token stop) {
  while (!stop.stop_requested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (::kill(parent, 0) != 0 && errno == ESRCH) {
      common::log_line("宿主进程已退出，本地服务随之退出");
      ::kill(::getpid(), SIGTERM);
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  pid_t launcher = ::getppid();
  for (int arg_idx = 1; arg_idx < argc; ++arg_idx) {
    if (std::strcmp(argv[arg_idx], "--help") == 0) {
      std::puts("用法：dorede --serve（环境变量 QUOB_PORT、QUOB_VAULT、QUOB_DEFAULT_VAULT、QUOB_PARENT_PID）");
      return 0;
    }
  }

  // Signals are taken by sigwait on the main thread; every thread started later inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != launcher)
    return 0;  // The launcher died before the death signal was armed.

  int port = port_from_environment();
  if (port < 0) {
    common::log_line("QUOB_PORT 不是有效的端口号");
    return 2;
  }

  events::Hub hub;
  app::ServiceState state(vault::VaultLocation(vault::LocationEnvironment::from_process()), hub);
  http::HttpService service(state, hub, find_client_folder(), port);
  if (auto bound = service.bind(); bound.is_error()) {
    common::log_line(bound.error().message);
    return 1;
  }
  common::log_line("正在监听 http://127.0.0.1:" + std::to_string(port) + "/");

  std::promise<void> served;
  auto served_future = served.get_future();
  std::thread server_thread([&] {
    service.serve();
    served.set_value();
  });

  std::atomic<int> exit_code{0};
  std::jthread loader([&](std::stop_token) {
    auto loaded = state.load_initial();
    if (loaded.is_error()) {
      common::log_line(loaded.error().message + "：" + loaded.error().detail);
      exit_code = 1;
      ::kill(::getpid(), SIGTERM);
    }
  });

  std::jthread parent_watch;
  if (const char* parent_text = std::getenv("QUOB_PARENT_PID"); parent_text && *parent_text) {
    long parent = std::strtol(parent_text, nullptr, 10);
    if (parent > 1)
      parent_watch = std::jthread([parent](std::stop_token stop) { watch_parent(static_cast<pid_t>(parent), stop); });
  }

  int received = 0;
  sigwait(&signals, &received);
  if (exit_code == 0)
    common::log_line(std::string("收到 ") + (received == SIGINT ? "SIGINT" : received == SIGHUP ? "SIGHUP" : "SIGTERM") +
                     "，保存后退出");

  // Order matters: streams end first so their workers come free, then the vault finishes the
  // write under way and refuses later ones, and only then does the HTTP side stop.
  hub.close_all();
  if (!state.vault()) {
    // Still loading: nothing has been written yet, so there is nothing to wait for.
    std::_Exit(exit_code);
  }
  loader.join();
  state.close();
  service.stop();
  if (served_future.wait_for(kStopGrace) != std::future_status::ready) {
    // Everything on disk is complete; a connection still open must not keep the process alive.
    common::log_line("仍有连接未关闭，直接退出");
    std::_Exit(exit_code);
  }
  server_thread.join();
  parent_watch = {};
  return exit_code;
}
