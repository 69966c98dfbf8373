#pragma once

#include <chrono>
#include <string>

#include "common/result.h"

// Runs the Node helper that turns a web page into Markdown (`clip/clip.mjs` beside the service).
namespace tolvaren::clip {

/// Starts the helper with the service's own Node runtime (the launcher's, else `node` on PATH),
/// hands it `request` on standard input and returns what it printed. A helper that runs past
/// `deadline` is killed. Blocks the calling thread.
common::Result<std::string> run_helper(const std::string& request, std::chrono::milliseconds deadline);

}  // namespace tolvaren::clip
