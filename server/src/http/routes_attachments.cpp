/*
 * Turns attachment requests into calls on assets:: and trash:: and their results into JSON. Each
 * handler first takes the loaded vault, then validates the body if it uses one, and only then
 * starts the operation, so a malformed body is refused before any file is touched. Uploading,
 * renaming and trashing also receive the hub, while the orphan scan needs just the vault's root. A
 * step that fails answers through send_error and ends the handler.
 */
#include <nlohmann/json.hpp>

#include "assets/orphans.h"
#include "assets/store.h"
#include "common/text.h"
#include "http/json_body.h"
#include "http/routes.h"
#include "trash/trash.h"

// Uploads, renames and the cleanup of unreferenced attachments; GET /api/asset is in
// routes_assets.cpp.
namespace tolvaren::http {

using common::Error;
using common::ErrorCode;
using Json = nlohmann::json;

void register_attachment_routes(httplib::Server& server, app::ServiceState& state, events::Hub& hub) {
  server.Post("/api/asset", [&state, &hub](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto body = parse_json_object(req.body);
    if (body.is_error())
      return send_error(res, body.error());
    // The values come back in the order of the names asked for. The structured binding below
    // relies on that order and refers into `fields`, which must stay alive.
    auto fields = string_fields(body.value(), std::array{"name", "dataURL"});
    if (fields.is_error())
      return send_error(res, fields.error());
    auto& [name, data_url] = fields.value();
    std::optional<std::string> dir;
    // A missing or null `dir` leaves the optional empty, "" is passed on as a value, and another
    // type such as 5 gets a 400.
    if (auto it = body.value().find("dir"); it != body.value().end() && !it->is_null()) {
      if (!it->is_string())
        return send_error(res, Error{ErrorCode::BadRequest, text::missing_field("dir"), ""});
      dir = it->get<std::string>();
    }
    auto stored = assets::store_upload(*vault, hub, name, data_url, dir);
    if (stored.is_error())
      return send_error(res, stored.error());
    auto& asset = stored.value();
    send_json(res, dump_json(Json{{"rel", asset.rel}, {"name", asset.name}, {"size", asset.size}, {"mimeType", asset.mime_type}}));
  });

  server.Post("/api/asset/rename", [&state, &hub](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    // request_fields takes the raw body, so JSON errors and field errors arrive in one result. The
    // upload above parses separately because it still needs the object for `dir`.
    auto fields = request_fields(req.body, std::array{"path", "name"});
    if (fields.is_error())
      return send_error(res, fields.error());
    auto& [path, name] = fields.value();
    auto renamed = assets::rename_asset(*vault, hub, path, name);
    if (renamed.is_error())
      return send_error(res, renamed.error());
    auto& asset = renamed.value();
    send_json(res, dump_json(Json{{"rel", asset.rel}, {"name", asset.name}, {"renamed", asset.renamed}}));
  });

  server.Get("/api/assets/orphans", [&state](const httplib::Request&, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto scan = assets::scan_orphans(vault->root());
    Json orphans = Json::array();
    for (auto& orphan : scan.orphans)
      orphans.push_back(Json{{"path", orphan.path}, {"name", orphan.name}, {"size", orphan.size}});
    Json answer = {{"total", scan.total},
                   {"scanned", {{"notes", scan.notes_scanned}, {"assets", scan.assets_scanned}}},
                   {"orphans", orphans}};
    send_json(res, dump_json(answer));
  });

  server.Post("/api/assets/orphans/trash", [&state, &hub](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    auto body = parse_json_object(req.body);
    if (body.is_error())
      return send_error(res, body.error());
    auto it = body.value().find("paths");
    if (it == body.value().end() || !it->is_array())
      return send_error(res, Error{ErrorCode::BadRequest, text::missing_field("paths"), ""});
    std::vector<std::string> paths;
    // Entries that are not strings are dropped without an error: ["a.png", 5, "b.png"] passes two
    // paths on, and an empty array passes an empty list.
    for (auto& path : *it) {
      if (path.is_string())
        paths.push_back(path.get<std::string>());
    }
    auto moved = trash::trash_files(*vault, hub, paths);
    if (moved.is_error())
      return send_error(res, moved.error());
    // batch_json returns text, so it is parsed again to nest as an object; inserted directly it
    // would reach the client as a quoted string.
    send_json(res, dump_json(Json{{"batch", Json::parse(trash::batch_json(moved.value().batch))}, {"moved", moved.value().moved}}));
  });
}

}  // namespace tolvaren::http
