/*
 * Exposes the trash over HTTP: listing batches, moving a folder in, restoring or deleting one
 * batch and emptying the whole. Each handler stops if loaded_vault has already answered, checks
 * its input if it takes any, makes one call into trash:: and turns the result into JSON or an
 * error. The handlers that change something pass the hub along; listing does not.
 */
#include <nlohmann/json.hpp>

#include "common/text.h"
#include "http/json_body.h"
#include "http/routes.h"
#include "trash/trash.h"

namespace tolvaren::http {

using common::Error;
using common::ErrorCode;
using Json = nlohmann::json;

namespace {

// batch_json gives text; parsing it lets a batch nest as an object instead of a quoted string.
// Invalid text would throw and end as a 500 in the server's exception handler.
Json batch_object(const trash::Batch& batch) { return Json::parse(trash::batch_json(batch)); }

}  // namespace

void register_trash_routes(httplib::Server& server, app::ServiceState& state, events::Hub& hub) {
  server.Get("/api/trash", [&state](const httplib::Request&, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto batches = trash::list_batches(*vault);
    if (batches.is_error())
      return send_error(res, batches.error());
    Json list = Json::array();
    for (auto& batch : batches.value())
      list.push_back(batch_object(batch));
    send_json(res, dump_json(Json{{"batches", list}}));
  });

  server.Post("/api/folder/trash", [&state, &hub](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    // One name is asked for, so element 0 exists once is_error() is false.
    auto fields = request_fields(req.body, std::array{"path"});
    if (fields.is_error())
      return send_error(res, fields.error());
    auto moved = trash::trash_folder(*vault, hub, fields.value()[0]);
    if (moved.is_error())
      return send_error(res, moved.error());
    // Success does not prove that something was moved: `batch` may be empty and then goes out as
    // null, so a client has to look at the fields and not just at the 200.
    auto& result = moved.value();
    Json answer = {{"kept", result.kept},
                   {"blocking", result.blocking},
                   {"batch", result.batch ? batch_object(*result.batch) : Json(nullptr)},
                   {"notes", result.notes},
                   {"attachments", result.attachments}};
    send_json(res, dump_json(answer));
  });

  server.Post("/api/trash/restore", [&state, &hub](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto fields = request_fields(req.body, std::array{"id"});
    if (fields.is_error())
      return send_error(res, fields.error());
    auto restored = trash::restore_batch(*vault, hub, fields.value()[0]);
    if (restored.is_error())
      return send_error(res, restored.error());
    send_json(res, dump_json(Json{{"restored", restored.value().restored}, {"renamed", restored.value().renamed}}));
  });

  server.Delete("/api/trash/batch", [&state, &hub](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    // An absent parameter reads as "", so leaving `id` out and sending it empty get the same 400,
    // and delete_batch is not called with an empty id.
    auto id = req.get_param_value("id");
    if (id.empty())
      return send_error(res, Error{ErrorCode::BadRequest, text::missing_field("id"), ""});
    auto deleted = trash::delete_batch(*vault, hub, id);
    if (deleted.is_error())
      return send_error(res, deleted.error());
    send_json(res, R"({"ok":true})");
  });

  // The library matches a plain route against the whole path, so a DELETE on /api/trash/batch does
  // not land here and empty everything.
  server.Delete("/api/trash", [&state, &hub](const httplib::Request&, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto emptied = trash::empty_trash(*vault, hub);
    if (emptied.is_error())
      return send_error(res, emptied.error());
    send_json(res, R"({"ok":true})");
  });
}

}  // namespace tolvaren::http
