#pragma once

// The readiness probe: raw HTTP/1.1 over TCP to /api/health until the service answers 200.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sidecar_log.h"

namespace tolvaren {

inline constexpr int kReadinessDeadlineSeconds = 30;

struct ProbeTiming {
  std::chrono::milliseconds deadline{kReadinessDeadlineSeconds * 1000};
  std::chrono::milliseconds connect_timeout{400};
  std::chrono::milliseconds io_timeout{1000};
  std::chrono::milliseconds pause{150};
};

inline constexpr std::size_t kAnswerBytesWanted = 32;
inline constexpr std::size_t kLargestRead = 64;
inline constexpr std::size_t kLogLinesInMessage = 20;

std::string health_request(std::uint16_t port);

/// Whether the first bytes of an answer say the service is ready.
bool is_ready_answer(std::string_view answer);

/// One attempt: connect, send the request, read the answer's first bytes. Returns what arrived,
/// empty when the attempt failed before any answer.
std::string probe_once(std::uint16_t port, const ProbeTiming& timing);

enum class ProbeOutcome { Ready, TimedOut, Cancelled };

/// Probes until ready, until the deadline has passed after a failed attempt, or until `cancelled`
/// says so (checked between attempts). Blocks the calling thread.
ProbeOutcome wait_until_ready(std::uint16_t port, const ProbeTiming& timing, const std::function<bool()>& cancelled);

/// The start-up failure after a timeout: the deadline and the last 20 log lines.
std::string not_ready_message(const SidecarLog& log);

}  // namespace tolvaren
