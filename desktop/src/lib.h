#pragma once

// Assembly of the host: the application, its start-up (launch the service, wait for it, open the
// main window or the error window) and its end (stop the service).

#include <chrono>
#include <memory>

#include "probe.h"
#include "result.h"
#include "shell/app.h"
#include "sidecar_log.h"

namespace tolvaren {

/// Assembles and runs the application; returns the process's exit status.
int run();

/// Launches the service, waits until it answers and opens the main window. The error is the
/// user's message. Main thread only.
Result<void> boot(shell::App& app, const ProbeTiming& timing = {});

/// Prints and logs every output event of one service process until its stream ends.
void start_dorede(std::shared_ptr<shell::OutputStream> output, std::shared_ptr<SidecarLog> log);

inline constexpr std::chrono::milliseconds kStopGrace{4000};
inline constexpr std::chrono::milliseconds kStopPoll{100};

/// Stops the service recorded in RuntimeState, if any: SIGTERM, up to 4 s for it to go, then a
/// kill. Never fails.
void stop_sidecar(shell::App& app);

/// The start-up hook: boot, or the error window when boot fails.
Result<void> start_up(shell::App& app);
void on_run_event(shell::App& app, shell::RunEvent event);
void on_second_launch(shell::App& app);

}  // namespace tolvaren
