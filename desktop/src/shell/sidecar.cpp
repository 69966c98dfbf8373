/*
 * Passes events from pushing threads to a blocking reader through one mutex-guarded queue. Closing
 * ends the stream only after the queue has drained, so events pushed earlier still arrive.
 */
#include "sidecar.h"

namespace tolvaren::shell {

std::optional<OutputEvent> OutputStream::next() {
  std::unique_lock lock(m_mutex);
  m_ready.wait(lock, [this] { return !m_events.empty() || m_closed; });
  if (m_events.empty())
    return std::nullopt;
  OutputEvent event = std::move(m_events.front());
  m_events.pop_front();
  return event;
}

void OutputStream::push(OutputEvent event) {
  {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
  }
  m_ready.notify_one();
}

void OutputStream::close() {
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_ready.notify_all();
}

}  // namespace tolvaren::shell
