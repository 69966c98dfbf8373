#pragma once

// The last lines the service printed, shared by the capture task and the readiness probe.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "shell/sidecar.h"

namespace tolvaren {

inline constexpr std::size_t kSidecarLogCapacity = 100;

class SidecarLog {
 public:
  /// Appends `line`, dropping the oldest line when the log is full. Safe from any thread.
  void append(std::string line);
  /// The last `count` lines (all of them when there are fewer), oldest first. Safe from any thread.
  std::vector<std::string> tail(std::size_t count) const;

 private:
  mutable std::mutex m_mutex;
  std::deque<std::string> m_lines;
};

/// The log line for one output event of the service.
std::string format_output_event(const shell::OutputEvent& event);

}  // namespace tolvaren
