/*
 * Gives the routes their common answers: a JSON body, an error, or a 503 while no vault is loaded.
 * loaded_vault answers through send_error and that through send_json, so all of them carry the
 * same headers. An error's detail goes to the log only; the client sees just the message.
 */
#include <nlohmann/json.hpp>

#include "common/log.h"
#include "common/text.h"
#include "http/routes.h"

namespace tolvaren::http {

namespace {

// Without a default label a compiler can warn about a new ErrorCode that has no case; a value
// outside the enum still gives 500.
int status_for(common::ErrorCode code) {
  switch (code) {
  case common::ErrorCode::BadRequest:
    return 400;
  case common::ErrorCode::Forbidden:
    return 403;
  case common::ErrorCode::NotFound:
    return 404;
  case common::ErrorCode::Conflict:
    return 409;
  case common::ErrorCode::TooLarge:
    return 413;
  case common::ErrorCode::UnsupportedType:
    return 415;
  case common::ErrorCode::Unavailable:
    return 503;
  case common::ErrorCode::Io:
  case common::ErrorCode::Internal:
    return 500;
  }
  return 500;
}

}  // namespace

void send_error(httplib::Response& res, const common::Error& error) {
  int status = status_for(error.code);
  // Not-ready answers are expected while the vault loads (the host probes every 150 ms).
  if (error.code != common::ErrorCode::Unavailable && (status >= 500 || !error.detail.empty()))
    common::log_line("HTTP " + std::to_string(status) + " " + error.message + (error.detail.empty() ? "" : "（" + error.detail + "）"));
  nlohmann::json body = {{"error", error.message}};
  send_json(res, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), status);
}

// The returned pointer shares ownership, so a handler keeps its vault even if the state switches
// to another during the request.
std::shared_ptr<vault::Vault> loaded_vault(const app::ServiceState& state, httplib::Response& res) {
  auto vault = state.vault();
  if (!vault)
    send_error(res, common::Error{common::ErrorCode::Unavailable, std::string(text::kVaultLoading), ""});
  return vault;
}

void send_json(httplib::Response& res, std::string body, int status) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(body, kJsonType);
}

}  // namespace tolvaren::http
