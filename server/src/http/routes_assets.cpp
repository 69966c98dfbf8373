/*
 * Streams files from disk and serves vault attachments by name. The asset route passes `name` and
 * `from` to the vault's resolver and hands the resulting path to send_file, which the client's
 * static files go through as well. send_file itself only opens and measures the file; the bytes
 * are read later, piece by piece, when the library calls the provider.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "common/fd.h"
#include "common/text.h"
#include "assets/kinds.h"
#include "http/routes.h"
#include "vault/paths.h"

namespace tolvaren::http {

using common::Error;
using common::ErrorCode;

void send_file(httplib::Response& res, const std::string& path, const std::string& content_type,
               const std::string& cache_control) {
  auto fd = std::make_shared<common::UniqueFd>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // fstat takes the size from the open descriptor, so it belongs to the file that is sent even if
  // the path is replaced meanwhile.
  struct stat info {};
  if (!fd->valid() || ::fstat(fd->get(), &info) != 0)
    return send_error(res, Error{ErrorCode::NotFound, std::string(text::kNotFound), ""});
  res.set_header("Cache-Control", cache_control);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Accept-Ranges", "bytes");
  // The captured shared_ptr keeps the descriptor open after this function returns, until the
  // library drops the provider.
  res.set_content_provider(static_cast<std::size_t>(info.st_size), content_type,
                           [fd](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             char buffer[65536];
                             // A call may send less than asked, and the library then comes back
                             // with a later offset: 150000 bytes go out as 65536, 65536 and 18928.
                             std::size_t chunk = std::min(length, sizeof buffer);
                             // pread takes its own offset, so a range needs no seek. Reading 0
                             // bytes, as when the file has shrunk since fstat, aborts the
                             // transfer.
                             ssize_t n = ::pread(fd->get(), buffer, chunk, static_cast<off_t>(offset));
                             if (n <= 0)
                               return false;
                             return sink.write(buffer, static_cast<std::size_t>(n));
                           });
}

void register_asset_routes(httplib::Server& server, app::ServiceState& state) {
  server.Get("/api/asset", [&state](const httplib::Request& req, httplib::Response& res) {
    auto vault = loaded_vault(state, res);
    if (!vault)
      return;
    if (!req.has_param("name"))
      return send_error(res, Error{ErrorCode::BadRequest, text::missing_field("name"), ""});
    auto found = vault->assets().resolve(req.get_param_value("name"), req.get_param_value("from"));
    if (found.is_error())
      return send_error(res, found.error());
    const std::string& relative = found.value();
    // A page type opened from a note would run on the service's own origin; the sandbox takes
    // away its scripts and its origin.
    if (assets::is_active_content(relative))
      res.set_header("Content-Security-Policy", "sandbox; default-src 'none'; img-src data:; style-src 'unsafe-inline'");
    send_file(res, vault::join_path(vault->root(), relative), assets::content_type_of(relative), "no-cache");
  });
}

}  // namespace tolvaren::http
