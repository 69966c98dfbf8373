#include "sidecar_log.h"

#include "utf8.h"

namespace tolvaren {

void SidecarLog::append(std::string line) {
  std::lock_guard lock(m_mutex);
  if (m_lines.size() >= kSidecarLogCapacity)
    m_lines.pop_front();
  m_lines.push_back(std::move(line));
}

std::vector<std::string> SidecarLog::tail(std::size_t count) const {
  std::lock_guard lock(m_mutex);
  std::size_t start = m_lines.size() > count ? m_lines.size() - count : 0;
  return {m_lines.begin() + static_cast<std::ptrdiff_t>(start), m_lines.end()};
}

namespace {

std::string optional_number(const std::optional<int>& value) {
  return value ? "Some(" + std::to_string(*value) + ")" : "None";
}

std::string decoded_line(const std::string& bytes) {
  return std::string(trim_end_whitespace(decode_utf8_lossy(bytes)));
}

}  // namespace

std::string format_output_event(const shell::OutputEvent& event) {
  using Kind = shell::OutputEvent::Kind;
  switch (event.kind) {
  case Kind::Stdout:
    return "[agentd] " + decoded_line(event.bytes);
  case Kind::Stderr:
    return "[agentd:stderr] " + decoded_line(event.bytes);
  case Kind::Error:
    return "[agentd:error] " + event.bytes;
  case Kind::Terminated:
    return "[agentd] exited (code: " + optional_number(event.code) + ", signal: " + optional_number(event.signal) + ")";
  }
  return {};
}

}  // namespace tolvaren
