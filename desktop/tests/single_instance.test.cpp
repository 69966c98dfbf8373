/*
 * Checks how launches of the app share one socket: where it lives, who becomes primary and how a
 * later launch hands over its arguments. The path case steers the choice through environment
 * variables that are restored afterwards. The launch case works on a socket file in a scratch
 * folder and collects forwarded requests through a mutex and a condition variable.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "shell/single_instance.h"

namespace fs = std::filesystem;
using namespace tolvaren::shell;

namespace {

// Sets a variable, or unsets it for nullopt, and restores the former state on destruction; one
// that was unset before is unset again, not left empty. Only the name pointer is kept, so the name
// must outlive the object, as a literal does.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, std::optional<std::string> value) : m_name(name) {
    // The old value is copied before setenv runs, because the memory getenv points to may change
    // with it.
    if (const char* old = std::getenv(name))
      m_old = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnvironment() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

fs::path scratch_folder(const char* name) {
  auto folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left behind.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

}  // namespace

TEST(SingleInstance, UsesTheRuntimeFolderOrAPrivateFolderThatNobodyElseCanEnter) {
  fs::path scratch = scratch_folder("tolvaren-instance-path");
  {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", scratch.string());
    EXPECT_EQ(single_instance_socket_path("app.tolvaren.desktop").value(), scratch / "app.tolvaren.desktop.sock");
  }
  // Without XDG_RUNTIME_DIR the path falls back to a folder under TMPDIR that carries the user id
  // in its name.
  ScopedEnvironment runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnvironment temp("TMPDIR", scratch.string());
  fs::path folder = scratch / ("app.tolvaren.desktop-" + std::to_string(::getuid()));
  auto created = single_instance_socket_path("app.tolvaren.desktop");
  ASSERT_FALSE(created.is_error()) << created.error().detail;
  EXPECT_EQ(created.value(), folder / "instance.sock");
  struct stat info;
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A folder that others can enter could hold a socket someone else listens on.
  ::chmod(folder.c_str(), 0755);
  // The folder now exists with mode 0755, and the call fails instead of using it or tightening its
  // mode.
  EXPECT_TRUE(single_instance_socket_path("app.tolvaren.desktop").is_error());
  fs::remove_all(scratch);
}

TEST(SingleInstance, ASecondLaunchIsHandedToTheFirstAndAStaleSocketIsReplaced) {
  fs::path scratch = scratch_folder("tolvaren-instance");
  fs::path socket_path = scratch / "app.sock";

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<LaunchRequest> requests;
  {
    auto first = SingleInstance::acquire(socket_path, {});
    ASSERT_EQ(first.role, SingleInstance::Role::Primary);
    first.instance->listen([&](LaunchRequest request) {
      std::lock_guard lock(mutex);
      requests.push_back(std::move(request));
      arrived.notify_one();
    });
    auto second = SingleInstance::acquire(socket_path, {{"--flag"}, "/some/cwd"});
    EXPECT_EQ(second.role, SingleInstance::Role::Forwarded);
    // Declared after the first instance, so the lock is released before that instance ends and
    // cannot block a callback that waits for the mutex.
    std::unique_lock lock(mutex);
    // The predicate also covers a request that arrived before this wait began, whose notification
    // would otherwise be missed.
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return !requests.empty(); }));
    EXPECT_EQ(requests[0].arguments, std::vector<std::string>{"--flag"});
    EXPECT_EQ(requests[0].cwd, "/some/cwd");
  }
  EXPECT_FALSE(fs::exists(socket_path)) << "the first instance removes its socket as it ends";

  // A socket left behind by a crash answers nobody; the next launch takes it over.
  auto crashed = SingleInstance::acquire(socket_path, {});
  ASSERT_TRUE(fs::exists(socket_path));
  auto leftover = fs::temp_directory_path() / ("tolvaren-leftover-" + std::to_string(::getpid()));
  // Moving the socket away before the instance is destroyed hides it from the clean-up. Moving it
  // back then leaves a file on which nobody listens, as after a crash.
  fs::rename(socket_path, leftover);
  crashed.instance.reset();
  fs::rename(leftover, socket_path);
  auto next = SingleInstance::acquire(socket_path, {});
  ASSERT_EQ(next.role, SingleInstance::Role::Primary);
  next.instance->listen([](LaunchRequest) {});
  auto after = SingleInstance::acquire(socket_path, {});
  EXPECT_EQ(after.role, SingleInstance::Role::Forwarded) << "the new primary listens";
  fs::remove_all(scratch);
}
