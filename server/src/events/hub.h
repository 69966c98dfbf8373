#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// One hub carries every change of the service to the open event streams.
namespace tolvaren::events {

/// One open stream's queue of ready SSE frames. Thread-safe.
class Subscription {
 public:
  /// Waits up to `timeout` for frames and takes them all; an empty result means keep-alive time.
  /// Returns false once the hub closed the subscription.
  bool wait_for_frames(std::chrono::milliseconds timeout, std::string& frames);

 private:
  friend class Hub;
  void push(const std::string& frame);
  void close();

  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::string> m_frames;
  bool m_closed = false;
  bool m_overflowed = false;
};

/// Thread-safe. Frames are formatted once and copied into each subscriber's queue under the
/// hub's lock; the streams write them after releasing it.
class Hub {
 public:
  /// Sends `event` with the JSON text `data` to every open stream.
  void publish(std::string_view event, std::string_view data);

  std::shared_ptr<Subscription> subscribe();
  void unsubscribe(const std::shared_ptr<Subscription>& subscription);

  /// Ends every stream, now and for subscriptions made later (shutdown).
  void close_all();

  std::size_t subscriber_count() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<std::shared_ptr<Subscription>> m_subscriptions;
  bool m_closed = false;
};

/// `event: {name}\ndata: {data}\n\n`, with every line of `data` on its own `data:` line.
std::string format_frame(std::string_view event, std::string_view data);

}  // namespace tolvaren::events
