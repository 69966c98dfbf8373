/*
 * Fans events out from publishers to per-stream queues. A publisher formats the frame once and
 * pushes it under the hub's lock, then each stream's thread drains its own queue through
 * wait_for_frames. Locks are taken hub first, subscription second; waiting takes only the
 * subscription's lock, so an idle stream doesn't hold up publishing.
 */
#include "events/hub.h"

#include <algorithm>

namespace tolvaren::events {

namespace {

// A stream that falls this far behind (a stalled reader) gets one vault-reload instead.
constexpr std::size_t kMaxQueuedFrames = 2000;

}  // namespace

// Data `a\nb` becomes `data: a` and `data: b`, and empty data still gets one `data:` line. The
// final empty line ends the event.
std::string format_frame(std::string_view event, std::string_view data) {
  std::string frame = "event: ";
  frame.append(event);
  frame.push_back('\n');
  std::size_t line_start = 0;
  while (true) {
    auto line_end = data.find('\n', line_start);
    frame += "data: ";
    frame.append(data.substr(line_start, line_end == std::string_view::npos ? std::string_view::npos
                                                                            : line_end - line_start));
    frame.push_back('\n');
    if (line_end == std::string_view::npos)
      break;
    line_start = line_end + 1;
  }
  frame.push_back('\n');
  return frame;
}

bool Subscription::wait_for_frames(std::chrono::milliseconds timeout, std::string& frames) {
  std::unique_lock lock(m_mutex);
  m_ready.wait_for(lock, timeout, [this] { return m_closed || !m_frames.empty(); });
  // Closing wins over queued frames: whatever is still waiting is dropped.
  if (m_closed)
    return false;
  frames.clear();
  for (auto& frame : m_frames)
    frames += frame;
  m_frames.clear();
  // The reader has now taken the reload frame, so later events are worth queueing again.
  m_overflowed = false;
  return true;
}

void Subscription::push(const std::string& frame) {
  {
    std::lock_guard lock(m_mutex);
    // The queued reload stands in for everything missed, so further frames are dropped until the
    // reader drains the queue.
    if (m_overflowed)
      return;
    // With 2000 frames waiting, the next push replaces them all with a single reload.
    if (m_frames.size() >= kMaxQueuedFrames) {
      m_frames.clear();
      m_frames.push_back(format_frame("vault-reload", "{}"));
      m_overflowed = true;
    } else {
      m_frames.push_back(frame);
    }
  }
  m_ready.notify_one();
}

void Subscription::close() {
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
  }
  m_ready.notify_all();
}

void Hub::publish(std::string_view event, std::string_view data) {
  std::string frame = format_frame(event, data);
  std::lock_guard lock(m_mutex);
  for (auto& subscription : m_subscriptions)
    subscription->push(frame);
}

std::shared_ptr<Subscription> Hub::subscribe() {
  auto subscription = std::make_shared<Subscription>();
  std::lock_guard lock(m_mutex);
  // A stream that subscribes after close_all gets a closed subscription, so its first wait returns
  // false at once.
  if (m_closed)
    subscription->close();
  else
    m_subscriptions.push_back(subscription);
  return subscription;
}

void Hub::unsubscribe(const std::shared_ptr<Subscription>& subscription) {
  std::lock_guard lock(m_mutex);
  std::erase(m_subscriptions, subscription);
}

void Hub::close_all() {
  std::lock_guard lock(m_mutex);
  m_closed = true;
  for (auto& subscription : m_subscriptions)
    subscription->close();
  m_subscriptions.clear();
}

std::size_t Hub::subscriber_count() const {
  std::lock_guard lock(m_mutex);
  return m_subscriptions.size();
}

}  // namespace tolvaren::events
