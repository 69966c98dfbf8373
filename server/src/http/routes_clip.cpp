/*
 * Answers POST /api/clip by running the clipper on a URL and mapping its outcome to JSON and a
 * status. The settings are read from the environment once, when the route is registered, and
 * shared by all later requests. Input errors use send_error, but a clip failure builds its own
 * body, because the client also gets `code`, `canStub` and perhaps the existing note.
 */
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "clip/clipper.h"
#include "common/text.h"
#include "http/json_body.h"
#include "http/routes.h"

namespace tolvaren::http {

using common::Error;
using common::ErrorCode;
using Json = nlohmann::json;

namespace {

clip::ClipSettings settings_from_environment() {
  clip::ClipSettings settings;
  // Tests shorten the fetch timeout to reach it quickly.
  if (const char* timeout = std::getenv("QUOB_CLIP_TIMEOUT_MS"); timeout && *timeout) {
    // "250ms" reads as 250, while "abc" reads as 0 and, like a negative number, keeps the default
    // timeout.
    long milliseconds = std::strtol(timeout, nullptr, 10);
    if (milliseconds > 0)
      settings.fetch_timeout = std::chrono::milliseconds(milliseconds);
  }
  return settings;
}

// Codes are compared as text, so a new one answers 502 until it gets a branch here.
int status_for(const clip::ClipFailure& failure) {
  if (failure.code == "duplicate")
    return 409;
  if (failure.code == "invalid_url")
    return 400;
  if (failure.code == "timeout")
    return 504;
  if (failure.code == "helper_failed" || failure.code == "write_failed")
    return 500;
  return 502;  // The page could not be fetched or read.
}

}  // namespace

void register_clip_routes(httplib::Server& server, app::ServiceState& state, events::Hub&) {
  auto settings = std::make_shared<clip::ClipSettings>(settings_from_environment());
  server.Post("/api/clip", [&state, settings](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto body = parse_json_object(req.body);
    if (body.is_error())
      return send_error(res, body.error());
    auto fields = string_fields(body.value(), std::array{"url"});
    if (fields.is_error())
      return send_error(res, fields.error());
    auto stub = body.value().find("allowStub");
    // Only a JSON true counts: a missing field, "true" or 1 leaves the option off without an
    // error.
    bool allow_stub = stub != body.value().end() && stub->is_boolean() && stub->get<bool>();
    auto outcome = clip::clip_page(*vault, fields.value()[0], allow_stub, *settings);
    if (auto* clipped = std::get_if<clip::Clipped>(&outcome)) {
      Json answer = {{"note", Json::parse(clipped->note_json)}, {"warnings", clipped->warnings}};
      return send_json(res, dump_json(answer));
    }
    auto& failure = std::get<clip::ClipFailure>(outcome);
    Json answer = {{"error", failure.error.message}, {"code", failure.code}, {"canStub", failure.can_stub}};
    // The existing note is cut down to three fields, so the rest of its JSON is not sent.
    if (failure.existing_json) {
      auto existing = Json::parse(*failure.existing_json);
      answer["existing"] = {{"id", existing["id"]}, {"path", existing["path"]}, {"title", existing["title"]}};
    }
    send_json(res, dump_json(answer), status_for(failure));
  });
}

}  // namespace tolvaren::http
