/*
 * Runs the platform-neutral half of the application, leaving window creation and the loop to the
 * backend's _impl methods. Window objects belong to the main thread; a second list of labels under
 * a mutex lets other threads ask which windows exist. run calls the set-up hook, raises Ready,
 * loops, then raises ExitRequested and Exit. The Builder setters only store what build later
 * consumes.
 */
#include "app.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace tolvaren::shell {

App::App(Config config, std::unique_ptr<Bridge> bridge, std::map<std::type_index, std::any> state)
    : m_config(std::move(config)),
      m_bridge(std::move(bridge)),
      m_state(std::move(state)),
      m_main_thread(std::this_thread::get_id()) {}

void App::assert_main_thread() const {
  assert(std::this_thread::get_id() == m_main_thread && "GTK and WebKit are main-thread only");
}

Result<void> App::create_window(const WindowOptions& options) {
  assert_main_thread();
  if (options.label.empty())
    return Error::with_detail("a window needs a label");
  if (m_windows.contains(options.label))
    return Error::with_detail("a window labelled `" + options.label + "` already exists");
  auto window = create_window_impl(options);
  if (window.is_error())
    return window.release_error();
  m_windows.emplace(options.label, window.release_value());
  // Published only after the window is stored, so a label another thread sees already has its
  // window.
  std::lock_guard lock(m_labels_mutex);
  m_labels.push_back(options.label);
  return {};
}

Window* App::window(std::string_view label) {
  assert_main_thread();
  auto found = m_windows.find(label);
  return found == m_windows.end() ? nullptr : found->second.get();
}

bool App::has_window(std::string_view label) const {
  std::lock_guard lock(m_labels_mutex);
  return std::find(m_labels.begin(), m_labels.end(), label) != m_labels.end();
}

void App::forget_window(std::string_view label) {
  assert_main_thread();
  {
    // The label goes first, so other threads stop seeing the window before it is deleted.
    std::lock_guard lock(m_labels_mutex);
    std::erase(m_labels, label);
  }
  auto found = m_windows.find(label);
  if (found != m_windows.end())
    m_windows.erase(found);
}

std::vector<Window*> App::open_windows() const {
  std::vector<Window*> windows;
  for (const auto& [label, window] : m_windows)
    windows.push_back(window.get());
  return windows;
}

std::size_t App::window_count() const {
  std::lock_guard lock(m_labels_mutex);
  return m_labels.size();
}

void App::request_exit() {
  // The flag is set before the backend is told, so a start-up step polling exit_requested sees it
  // even while the main thread is blocked.
  m_exit_requested.store(true);
  request_exit_impl();
}

Result<void> App::run(const SetupHook& setup, const ExitHandler& on_event) {
  assert_main_thread();
  if (setup) {
    auto started = setup(*this);
    if (started.is_error())
      return started;
  }
  on_event(*this, RunEvent::Ready);
  // A signal during start-up, or a start that left no window, ends the loop before it begins.
  if (exit_requested() || window_count() == 0) {
    on_event(*this, RunEvent::ExitRequested);
  } else {
    run_loop_impl();
    on_event(*this, RunEvent::ExitRequested);
  }
  on_event(*this, RunEvent::Exit);
  // Windows are destroyed here, while the backend part of the app still exists; the base class's
  // own destructor would run too late for that.
  m_windows.clear();
  return {};
}

Builder& Builder::single_instance(SecondLaunchHandler handler) {
  m_second_launch = std::move(handler);
  return *this;
}

Builder& Builder::child_processes() {
  return *this;
}

Builder& Builder::commands(std::vector<Command> commands) {
  for (auto& command : commands)
    m_commands.push_back(std::move(command));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  m_setup = std::move(hook);
  return *this;
}

}  // namespace tolvaren::shell
