#pragma once

#include <memory>
#include <mutex>

#include "shell/sidecar.h"

namespace tolvaren {

/// The host's only managed state: the running service, from its launch until `stop_sidecar`.
struct RuntimeState {
  std::mutex mutex;
  std::unique_ptr<shell::ChildProcess> sidecar;
};

}  // namespace tolvaren
