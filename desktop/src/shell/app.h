#pragma once

// The application: windows by label, the page bridge, managed state, the platform's directories
// and one event loop with an exit event. `lib` builds it through `Builder`; a backend
// (shell/linux/ today) supplies the platform half behind `App`'s `_impl` methods.

#include <any>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "../result.h"
#include "access_rules.h"
#include "assets.h"
#include "bridge.h"
#include "window.h"

namespace tolvaren::shell {

struct AppIdentity {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain name; names the data directory and the keychain service
};

/// The static configuration the application is built with.
struct Config {
  AppIdentity identity;
  AccessRules access_rules;
  const AssetTable* assets = nullptr;
};

enum class RunEvent {
  Ready,          // the start-up hook has returned and the loop is about to run
  ExitRequested,  // the last window closed or a terminating signal arrived
  Exit,           // raised once, as the event loop ends
};

class App;
using SecondLaunchHandler = std::function<void(App&, std::vector<std::string> arguments, std::string cwd)>;
using SetupHook = std::function<Result<void>(App&)>;
using ExitHandler = std::function<void(App&, RunEvent)>;

class App {
 public:
  virtual ~App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const Config& config() const { return m_config; }
  const Bridge& bridge() const { return *m_bridge; }

  /// Creates a window; labels are unique. Main thread only.
  Result<void> create_window(const WindowOptions& options);
  /// The window with `label`, or null. Main thread only.
  Window* window(std::string_view label);
  /// Whether a window with `label` exists. Safe from any thread.
  bool has_window(std::string_view label) const;

  /// Runs `task` on the main thread. Safe from any thread.
  virtual void dispatch(std::function<void()> task) = 0;
  /// Ends the event loop the way closing the last window does. Safe from any thread.
  void request_exit();
  /// Whether an exit has been requested (by a signal, for instance). Safe from any thread.
  bool exit_requested() const { return m_exit_requested.load() || signal_pending(); }

  /// The folder that holds the package's resources.
  virtual Result<std::filesystem::path> resource_dir() const = 0;
  /// The folder that holds the host executable.
  virtual Result<std::filesystem::path> executable_dir() const = 0;
  /// The per-user data folder named after the application identifier.
  virtual Result<std::filesystem::path> app_data_dir() const = 0;
  virtual std::optional<std::filesystem::path> home_dir() const = 0;

  /// State registered with the builder, looked up by type. Safe from any thread; the state itself
  /// guards its own fields.
  template <typename T>
  T& state() const {
    return *std::any_cast<std::shared_ptr<T>>(m_state.at(std::type_index(typeid(T))));
  }

  /// Runs the start-up hook, then the event loop until the application ends; `on_event` sees
  /// every run event. Returns the hook's error when start-up is abandoned. Main thread only.
  Result<void> run(const SetupHook& setup, const ExitHandler& on_event);

  void assert_main_thread() const;

 protected:
  App(Config config, std::unique_ptr<Bridge> bridge, std::map<std::type_index, std::any> state);

  virtual Result<std::unique_ptr<Window>> create_window_impl(const WindowOptions& options) = 0;
  virtual void request_exit_impl() = 0;
  virtual void run_loop_impl() = 0;
  /// Whether a terminating signal has arrived that the event loop has not handled yet.
  virtual bool signal_pending() const { return false; }

  std::vector<Window*> open_windows() const;

  /// Called by the backend when a window has gone.
  void forget_window(std::string_view label);
  std::size_t window_count() const;
  void mark_exit_requested() { m_exit_requested.store(true); }

 private:
  Config m_config;
  std::unique_ptr<Bridge> m_bridge;
  std::map<std::type_index, std::any> m_state;
  std::map<std::string, std::unique_ptr<Window>, std::less<>> m_windows;
  mutable std::mutex m_labels_mutex;
  std::vector<std::string> m_labels;
  std::atomic<bool> m_exit_requested{false};
  std::thread::id m_main_thread;
};

/// Assembles an application. Used on the main thread before the event loop exists.
class Builder {
 public:
  Builder& single_instance(SecondLaunchHandler handler);
  /// The child-process facility needs no setup on this platform; registering it documents use.
  Builder& child_processes();
  template <typename T>
  Builder& manage(std::shared_ptr<T> state) {
    m_state[std::type_index(typeid(T))] = std::move(state);
    return *this;
  }
  Builder& commands(std::vector<Command> commands);
  Builder& setup(SetupHook hook);

  struct Built {
    std::unique_ptr<App> app;  // null when a running instance took over this launch
    SetupHook setup;
  };
  /// Builds the application for `config`; implemented by the backend.
  Result<Built> build(Config config);

 private:
  std::optional<SecondLaunchHandler> m_second_launch;
  std::map<std::type_index, std::any> m_state;
  std::vector<Command> m_commands;
  SetupHook m_setup;
};

}  // namespace tolvaren::shell
