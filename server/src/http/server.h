#pragma once

#include <memory>
#include <string>

#include "app/service_state.h"
#include "common/result.h"
#include "events/hub.h"

namespace tolvaren::http {

/// The HTTP side of the service: the API under /api/ and the client's files, on 127.0.0.1 only.
class HttpService {
 public:
  HttpService(app::ServiceState& state, events::Hub& hub, std::string dist_root, int port);
  ~HttpService();

  common::Result<void> bind();
  /// Serves until `stop`; blocks the calling thread.
  void serve();
  /// Stops accepting, lets running requests end and returns once the workers are gone. Event
  /// streams must have been closed through the hub first.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace tolvaren::http
