/*
 * Reads, checks, switches and resets the vault settings through ServiceState, which also produces
 * the JSON that goes out. Only the GET requires a loaded vault; the other three handlers go
 * straight to ServiceState, so they can be reached while none is loaded. The two routes that take
 * a body get their path from path_from_body before they call the state.
 */
#include <nlohmann/json.hpp>

#include "common/text.h"
#include "http/routes.h"

namespace tolvaren::http {

using common::Error;
using common::ErrorCode;

namespace {

// The body of a settings call: a JSON object whose `path` is a string.
common::Result<std::string> path_from_body(const std::string& body) {
  // With exceptions switched off, bad JSON gives a discarded value instead of a throw.
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  // Tested before the object check, which a discarded value would also fail, so that bad JSON gets
  // its own message. The non-empty detail makes send_error log the refusal.
  if (parsed.is_discarded())
    return Error{ErrorCode::BadRequest, std::string(text::kBadJson), "settings body"};
  if (!parsed.is_object())
    return Error{ErrorCode::BadRequest, std::string(text::kBodyNotObject), "settings body"};
  if (!parsed.contains("path") || !parsed["path"].is_string())
    return Error{ErrorCode::BadRequest, text::missing_field("path"), "path"};
  return parsed["path"].get<std::string>();
}

// Parses the body a second time; one that is not an object, or lacks the flag, means no migration.
bool migrate_requested(const std::string& body) {
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  return parsed.is_object() && parsed.value("migrateSettings", false) == true;
}

}  // namespace

void register_settings_routes(httplib::Server& server, app::ServiceState& state) {
  server.Get("/api/vault/settings", [&state](const httplib::Request&, httplib::Response& res) {
    if (!state.vault())
      return send_error(res, Error{ErrorCode::Unavailable, std::string(text::kVaultLoading), ""});
    send_json(res, state.settings_json());
  });

  server.Post("/api/vault/settings/check", [&state](const httplib::Request& req, httplib::Response& res) {
    auto path = path_from_body(req.body);
    if (path.is_error())
      return send_error(res, path.error());
    send_json(res, state.check_json(path.value()));
  });

  server.Put("/api/vault/settings", [&state](const httplib::Request& req, httplib::Response& res) {
    auto path = path_from_body(req.body);
    if (path.is_error())
      return send_error(res, path.error());
    // Reached only once path_from_body has accepted the body, so a refused request leaves the
    // current vault alone.
    auto settings = state.switch_to(path.value(), migrate_requested(req.body));
    if (settings.is_error())
      return send_error(res, settings.error());
    send_json(res, settings.release_value());
  });

  server.Delete("/api/vault/settings", [&state](const httplib::Request&, httplib::Response& res) {
    auto settings = state.reset_to_fallback();
    if (settings.is_error())
      return send_error(res, settings.error());
    send_json(res, settings.release_value());
  });
}

}  // namespace tolvaren::http
