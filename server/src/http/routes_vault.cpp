/*
 * Serves health, the vault listing, note writes and removals, and the live event stream. The first
 * four take the loaded vault and answer once; the stream needs only the hub, so it can open while
 * the vault is still loading. The library calls the stream's provider again and again, each call
 * sending one batch of frames, until the subscription ends or the client is gone. The releaser
 * then unsubscribes, whichever way the stream ended.
 */
#include <chrono>

#include <nlohmann/json.hpp>

#include "common/text.h"
#include "http/note_request.h"
#include "http/routes.h"

namespace tolvaren::http {

using common::Error;
using common::ErrorCode;
using Json = nlohmann::ordered_json;

namespace {

// Longest wait for frames before an idle stream sends a comment line; that write also shows
// whether the client is still there.
constexpr auto kKeepAlive = std::chrono::seconds(15);

}  // namespace

void register_vault_routes(httplib::Server& server, app::ServiceState& state, events::Hub& hub) {
  server.Get("/api/health", [&state](const httplib::Request&, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    Json body = {{"name", "dorede"}, {"vault", vault->root()}, {"notes", vault->note_count()}};
    // The replace handler turns invalid UTF-8, which a file path may contain, into U+FFFD; the
    // default one would throw.
    send_json(res, body.dump(-1, ' ', false, Json::error_handler_t::replace));
  });

  server.Get("/api/vault", [&state](const httplib::Request&, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    send_json(res, vault->listing_json());
  });

  server.Put("/api/note", [&state](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto request = parse_put_note(req.body);
    if (request.is_error())
      return send_error(res, request.error());
    auto outcome = vault->put_note(request.release_value());
    if (outcome.is_error())
      return send_error(res, outcome.error());
    const auto& written = outcome.value();
    // A conflict is a successful outcome and does not show up in is_error(). The 409 carries the
    // current content and time, so the client can compare them with its own text.
    if (written.conflict) {
      Json body = {{"error", text::kConflict},
                   {"current", {{"path", written.path}, {"content", written.current_content}, {"mtimeMs", written.mtime_ms}}}};
      return send_json(res, body.dump(-1, ' ', false, Json::error_handler_t::replace), 409);
    }
    send_json(res, Json{{"path", written.path}, {"mtimeMs", written.mtime_ms}}.dump(-1, ' ', false, Json::error_handler_t::replace));
  });

  server.Delete("/api/note", [&state](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto id = req.get_param_value("id");
    if (id.empty())
      return send_error(res, Error{ErrorCode::BadRequest, text::missing_field("id"), ""});
    auto removed = vault->remove_note(id);
    if (removed.is_error())
      return send_error(res, removed.error());
    send_json(res, R"({"ok":true})");
  });

  server.Get("/api/events", [&hub](const httplib::Request&, httplib::Response& res) {
    auto subscription = hub.subscribe();
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    // The flag must survive from one provider call to the next, and a bool captured by value would
    // be const inside the lambda.
    auto greeted = std::make_shared<bool>(false);
    res.set_chunked_content_provider(
        "text/event-stream",
        [subscription, greeted](std::size_t, httplib::DataSink& sink) {
          std::string frames;
          if (!*greeted) {
            *greeted = true;
            // Asks the browser to wait 2000 ms before it reconnects. The line starting with a
            // colon is a comment, so no event fires.
            frames = "retry: 2000\n: connected\n\n";
            return sink.write(frames.data(), frames.size());
          }
          // False means the subscription is over: done() ends the chunked body properly, and
          // returning true reports no failure. True with no frames leads to the keep-alive line.
          if (!subscription->wait_for_frames(kKeepAlive, frames)) {
            sink.done();
            return true;
          }
          if (frames.empty())
            frames = ": keep-alive\n\n";
          if (!sink.is_writable())
            return false;
          return sink.write(frames.data(), frames.size());
        },
        [&hub, subscription](bool) { hub.unsubscribe(subscription); });
  });
}

}  // namespace tolvaren::http
