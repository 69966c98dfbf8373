#pragma once

// One running instance per user: the first launch listens on a local socket in a folder only the
// user can reach, and a later launch hands its arguments and working directory over and ends.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../result.h"

namespace tolvaren::shell {

struct LaunchRequest {
  std::vector<std::string> arguments;
  std::string cwd;
};

/// `$XDG_RUNTIME_DIR/{identifier}.sock`, or a socket in a private folder under the temporary
/// directory when that variable is unset. Creates the private folder when needed.
Result<std::filesystem::path> single_instance_socket_path(const std::string& identifier);

class SingleInstance {
 public:
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Role { Primary, Forwarded };
  struct Acquired {
    Role role;
    std::unique_ptr<SingleInstance> instance;  // set for Role::Primary
  };

  /// Forwards `request` to a running instance, or becomes the running instance. A launch that
  /// cannot be forwarded and cannot listen either runs on as a primary without a listener.
  static Acquired acquire(const std::filesystem::path& socket_path, const LaunchRequest& request);

  /// Starts accepting later launches; `on_launch` runs on the listener thread, once per launch,
  /// for peers of the same user only.
  void listen(std::function<void(LaunchRequest)> on_launch);

 private:
  SingleInstance(int listen_fd, std::filesystem::path socket_path);

  int m_listen_fd = -1;
  int m_wake_pipe[2] = {-1, -1};
  std::filesystem::path m_socket_path;
  std::thread m_thread;
};

}  // namespace tolvaren::shell
