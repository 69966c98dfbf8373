#pragma once

#include <optional>
#include <string>

#include "../result.h"

namespace tolvaren::shell {

struct WindowSize {
  int width = 0;
  int height = 0;
};

/// What a window is made with. Sizes are logical (device-independent) pixels.
struct WindowOptions {
  std::string label;
  std::string url;  // http(s), data: or the host's own content
  std::string title;
  WindowSize inner_size{800, 600};
  std::optional<WindowSize> minimum_inner_size;
  bool centred = false;
};

/// A top-level window with one web view. Every method is main-thread only.
class Window {
 public:
  virtual ~Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& label() const { return m_label; }

  virtual Result<void> unminimize() = 0;
  virtual Result<void> show() = 0;
  virtual Result<void> set_focus() = 0;
  virtual void close() = 0;
  /// The address of the page the web view shows now (empty before content has begun loading).
  virtual std::string current_url() const = 0;
  virtual std::string title() const = 0;

 protected:
  explicit Window(std::string label) : m_label(std::move(label)) {}

 private:
  std::string m_label;
};

}  // namespace tolvaren::shell
