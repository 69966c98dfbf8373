/*
 * Assembles the application, starts the service as a child process and stops it at the end. run
 * registers the callbacks, builds the configuration on a separate thread and then runs the
 * application, whose setup hook start_up calls boot and falls back to the error window. boot
 * leaves the child process in RuntimeState, from which stop_sidecar takes it under the mutex.
 * Meanwhile a detached thread copies the service's output to stdout and to a log, which boot
 * quotes if the service does not answer in time.
 */
#include "lib.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <thread>

#include "config.h"
#include "error_window.h"
#include "keychain.h"
#include "launch.h"
#include "runtime_state.h"
#include "shell/url.h"
#include "text.h"

namespace tolvaren {

namespace fs = std::filesystem;

namespace {

// 8 times 2 to the 20th, that is 8 MiB.
constexpr std::size_t kConfigThreadStack = 8u << 20;

// Drops the error on purpose: an unknown resource directory leads to an empty candidate list,
// which boot reports as a runtime that was not found.
std::optional<fs::path> optional_path(const Result<fs::path>& path) {
  if (path.is_error())
    return std::nullopt;
  return path.value();
}

// Copied at once, since a later change to the environment may invalidate the pointer from getenv.
// A variable set to nothing yields an empty string, not nullopt.
std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (!value)
    return std::nullopt;
  return std::string(value);
}

bool is_directory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

Result<void> open_main_window(shell::App& app, std::uint16_t port) {
  std::string address = "http://127.0.0.1:" + std::to_string(port);
  auto url = shell::parse_url(address);
  if (url.is_error())
    return Error::with_message(std::string(text::kInvalidAddressHead) + address +
                               std::string(text::kInvalidAddressSeparator) + url.error().detail);
  shell::WindowOptions options;
  options.label = kMainWindowLabel;
  options.url = url.value().text();
  options.title = kProductName;
  options.inner_size = {1320, 880};
  options.minimum_inner_size = shell::WindowSize{960, 620};
  options.centred = true;
  auto created = app.create_window(options);
  if (created.is_error())
    return Error::with_message(std::string(text::kMainWindowFailed) + created.error().text());
  return {};
}

// Configuration is built on its own thread with a large stack, as the shell's generated
// configuration needs, and joined before the application is built.
struct ConfigThread {
  // Starts as an error, so a configuration that was never built cannot pass for a finished one.
  Result<shell::Config> config = Error::with_detail("not run");
  // Static because pthread_create takes a plain function pointer; the object arrives through the
  // void pointer.
  static void* run(void* self) {
    static_cast<ConfigThread*>(self)->config = materialise_config();
    return nullptr;
  }
};

}  // namespace

// A failure before the spawn leaves no process behind. After it, the child is already in
// RuntimeState, so errors can simply return and the exit path stops the service.
Result<void> boot(shell::App& app, const ProbeTiming& timing) {
  std::vector<fs::path> candidates = service_root_candidates(optional_path(app.resource_dir()));
  std::optional<fs::path> service_root = find_service_root(candidates);
  if (!service_root)
    return Error::with_message(runtime_not_found_message(candidates));

  auto data_dir = app.app_data_dir();
  if (data_dir.is_error())
    return Error::with_message(std::string(text::kDataDirUnknown) + data_dir.error().detail);
  fs::path default_vault = data_dir.value() / "vault";

  fs::path port_file = data_dir.value() / "host-port";
  auto port = reserve_loopback_port(read_remembered_port(port_file));
  if (port.is_error())
    return Error::with_message(std::string(text::kNoLoopbackPort) + port.error().detail);
  // Saved even when the preferred port was taken, so the replacement is the one tried first next
  // time.
  remember_port(port_file, port.value());

  fs::path entry = service_entry(*service_root);
  std::error_code error;
  // find_service_root has tested this same path; the second look catches an entry that has
  // disappeared since.
  if (!fs::is_regular_file(entry, error))
    return Error::with_message(std::string(text::kEntryNotFoundHead) + path_text(entry) +
                               std::string(text::kEntryNotFoundTail));

  std::optional<std::string> search_path =
      assemble_search_path({app.home_dir(), environment_value("PATH"), is_directory});

  auto executable_dir = app.executable_dir();
  if (executable_dir.is_error())
    return Error::with_message(std::string(text::kNodeNotFound) + executable_dir.error().detail);

  shell::ChildCommand command;
  // Node comes from the host's own executable directory, so the assembled search path does not
  // decide which node runs the service.
  command.program = executable_dir.value() / "node";
  command.arguments = {path_text(entry), "--serve"};
  command.cwd = *service_root;
  command.added_environment =
      service_environment(port.value(), default_vault, static_cast<int>(::getpid()), search_path);
  auto spawned = shell::spawn_child(command);
  if (spawned.is_error())
    return Error::with_message(std::string(text::kNodeStartFailed) + spawned.error().detail);

  auto log = std::make_shared<SidecarLog>();
  auto child = spawned.release_value();
  {
    // Recorded before the wait below, so that an exit during start-up finds the process to stop.
    auto& state = app.state<RuntimeState>();
    std::lock_guard lock(state.mutex);
    state.sidecar = std::move(child.process);
  }
  // Must start before the wait, or the log would have nothing to show when the probe times out.
  // The thread holds its own shares of the stream and log, so it can outlive boot, and it ends
  // with the stream.
  std::thread(start_dorede, std::move(child.output), log).detach();

  switch (wait_until_ready(port.value(), timing, [&app] { return app.exit_requested(); })) {
  case ProbeOutcome::Ready:
    return open_main_window(app, port.value());
  case ProbeOutcome::TimedOut:
    return Error::with_message(not_ready_message(*log));
  case ProbeOutcome::Cancelled:
    // The user asked to quit while the service was starting; the exit stops it.
    return {};
  }
  // Every outcome returns above; this covers the path a compiler still sees after the switch.
  return {};
}

void start_dorede(std::shared_ptr<shell::OutputStream> output, std::shared_ptr<SidecarLog> log) {
  while (auto event = output->next()) {
    std::string line = format_output_event(*event);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so output shows at once even when stdout is a pipe or a file.
    std::fflush(stdout);
    log->append(std::move(line));
  }
}

// Moving the process out under the lock makes repeated calls harmless, as a later one finds null
// and returns. The lock is released before the wait, so the mutex is not held for up to four
// seconds.
void stop_sidecar(shell::App& app) {
  std::unique_ptr<shell::ChildProcess> sidecar;
  {
    auto& state = app.state<RuntimeState>();
    std::lock_guard lock(state.mutex);
    sidecar = std::move(state.sidecar);
  }
  if (!sidecar)
    return;
  (void)sidecar->send_signal(SIGTERM);
  // A steady clock, so changes to the system time neither shorten nor stretch the grace period.
  auto deadline = std::chrono::steady_clock::now() + kStopGrace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!sidecar->is_running())
      break;
    std::this_thread::sleep_for(kStopPoll);
  }
  (void)sidecar->kill();
}

// A failed boot still counts as a successful setup once the error window is open; an error is
// returned only if that window fails too.
Result<void> start_up(shell::App& app) {
  auto booted = boot(app);
  if (!booted.is_error())
    return {};
  const std::string& message = booted.error().text();
  std::string line = std::string(text::kStartupPrefix) + message + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // Checked after printing: the failure still reaches stderr, but no window opens in an
  // application that is quitting.
  if (app.exit_requested())
    return {};
  return show_error_window(app, message);
}

void on_run_event(shell::App& app, shell::RunEvent event) {
  if (event == shell::RunEvent::Exit)
    stop_sidecar(app);
}

void on_second_launch(shell::App& app) {
  // Still starting: no window to bring forward, and the launch is simply absorbed.
  if (!app.has_window(kMainWindowLabel))
    return;
  app.dispatch([&app] {
    // Looked up again because the window may have closed between the check above and this
    // dispatched call.
    shell::Window* window = app.window(kMainWindowLabel);
    if (!window)
      return;
    (void)window->unminimize();
    (void)window->show();
    (void)window->set_focus();
  });
}

// Returns 0 after a normal end or a handover to a running instance, 101 when the configuration
// fails, and 1 for a failed thread, build or run.
int run() {
  shell::Builder builder;
  builder.single_instance([](shell::App& app, std::vector<std::string>, std::string) { on_second_launch(app); });
  builder.child_processes();
  builder.manage(std::make_shared<RuntimeState>());
  builder.commands(keychain_commands(kApplicationIdentifier));
  builder.setup(start_up);

  // Lives on this stack frame, so the thread must be joined before config is read or run returns.
  ConfigThread config_thread;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kConfigThreadStack);
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, &ConfigThread::run, &config_thread);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    // pthread_create returns its error number instead of setting errno. Printing data() with %s
    // requires the text constants to be null-terminated.
    std::fprintf(stderr, "%s: %s\n", text::kThreadFailed.data(), std::strerror(created));
    return 1;
  }
  pthread_setname_np(thread, "config");
  pthread_join(thread, nullptr);
  if (config_thread.config.is_error()) {
    std::fprintf(stderr, "%s: %s\n", text::kConfigFailed.data(), config_thread.config.error().text().c_str());
    return 101;
  }

  // Moves the configuration out, so config_thread.config must not be used after this.
  auto built = builder.build(config_thread.config.release_value());
  if (built.is_error()) {
    std::fprintf(stderr, "%s: %s\n", text::kBuildFailed.data(), built.error().text().c_str());
    return 1;
  }
  auto outcome = built.release_value();
  if (!outcome.app)
    return 0;  // A running instance took this launch over.
  auto ran = outcome.app->run(outcome.setup, on_run_event);
  if (ran.is_error()) {
    // Neither the start nor the error window worked; the exit event has not run, so stop here.
    stop_sidecar(*outcome.app);
    std::fprintf(stderr, "%s%s\n", text::kStartupPrefix.data(), ran.error().text().c_str());
    return 1;
  }
  return 0;
}

}  // namespace tolvaren
