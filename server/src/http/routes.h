#pragma once

// Private to http/: the route tables and the one place that turns results into responses.

#include <httplib.h>

#include <memory>
#include <string>

#include "app/service_state.h"
#include "common/result.h"
#include "events/hub.h"

namespace tolvaren::http {

inline constexpr const char* kJsonType = "application/json; charset=utf-8";

void send_error(httplib::Response& res, const common::Error& error);
void send_json(httplib::Response& res, std::string body, int status = 200);

/// The vault in use, or null after answering 503 while it is still loading.
std::shared_ptr<vault::Vault> loaded_vault(const app::ServiceState& state, httplib::Response& res);

/// Streams a file (no copy, no compression); the library answers Range requests with 206.
void send_file(httplib::Response& res, const std::string& path, const std::string& content_type,
               const std::string& cache_control);

void register_vault_routes(httplib::Server& server, app::ServiceState& state, events::Hub& hub);
void register_settings_routes(httplib::Server& server, app::ServiceState& state);
void register_asset_routes(httplib::Server& server, app::ServiceState& state);
void register_attachment_routes(httplib::Server& server, app::ServiceState& state, events::Hub& hub);
void register_trash_routes(httplib::Server& server, app::ServiceState& state, events::Hub& hub);
void register_clip_routes(httplib::Server& server, app::ServiceState& state, events::Hub& hub);

}  // namespace tolvaren::http
