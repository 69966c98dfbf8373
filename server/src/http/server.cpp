/*
 * Configures the HTTP server and fixes the path of a request: the guard runs before routing, then
 * routes are tried in the order of their registration. The API routes come first, then a 404 for
 * other /api/ paths, and last the client's files, so that order must be kept. An exception thrown
 * in a handler becomes a 500. bind must succeed before serve is called, and serve then blocks
 * until stop is called from elsewhere.
 */
#include "http/server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "common/fd.h"
#include "common/log.h"
#include "common/text.h"
#include "http/request_guard.h"
#include "http/routes.h"
#include "http/static_files.h"

namespace tolvaren::http {

using common::Error;
using common::ErrorCode;

namespace {

// Each open event stream holds a worker for as long as it is open, on top of ordinary requests.
constexpr std::size_t kWorkers = 48;
// 64 MiB for the whole body. Base64 grows data by a third, so an upload sent as a base64 data URL
// holds at most about 48 MiB of file.
constexpr std::size_t kLargestBody = 64 * 1024 * 1024;

}  // namespace

// The state and the hub are references, not owned, and the route lambdas refer to them too, so
// both must outlive the service.
struct HttpService::Impl {
  app::ServiceState& state;
  events::Hub& hub;
  std::string dist_root;
  int port;
  httplib::Server server;
};

HttpService::HttpService(app::ServiceState& state, events::Hub& hub, std::string dist_root, int port)
    : m_impl(new Impl{state, hub, std::move(dist_root), port, {}}) {
  auto& server = m_impl->server;
  // The library takes ownership of the pool it gets here, hence the plain new.
  server.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server.set_payload_max_length(kLargestBody);
  // A kept-alive connection holds its worker even while idle; the 10 s timeout below gives it back
  // to the pool.
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(10);
  // Without it a small answer waits for the peer's delayed ACK: 40 ms on every write.
  server.set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second service bind the same port
  // and take half of the connections. SO_REUSEADDR alone still allows a quick restart.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  int port_number = port;
  server.set_pre_routing_handler([port_number](const httplib::Request& req, httplib::Response& res) {
    std::optional<std::string_view> origin;
    // A missing header also reads as "", so has_header decides whether `origin` is set. This
    // string and `host` own the text that the views point into and must outlive the check.
    std::string origin_header = req.get_header_value("Origin");
    if (req.has_header("Origin"))
      origin = origin_header;
    std::string host = req.get_header_value("Host");
    switch (check_request(req.method, host, origin, port_number)) {
    case Refusal::None:
      // Unhandled lets routing continue, while Handled sends the refusal as it stands.
      return httplib::Server::HandlerResponse::Unhandled;
    case Refusal::Host:
      send_error(res, Error{ErrorCode::Forbidden, std::string(text::kHostRefused), "Host " + host});
      return httplib::Server::HandlerResponse::Handled;
    case Refusal::Origin:
      send_error(res, Error{ErrorCode::Forbidden, std::string(text::kOriginRefused), "Origin " + origin_header});
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr thrown) {
    std::string what = "unknown";
    // An exception_ptr can be examined only by rethrowing it; anything not derived from
    // std::exception stays "unknown".
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& exception) {
      what = exception.what();
    } catch (...) {
    }
    send_error(res, Error{ErrorCode::Internal, std::string(text::kInternal), req.method + " " + req.path + ": " + what});
  });

  register_vault_routes(server, state, hub);
  register_settings_routes(server, state);
  register_asset_routes(server, state);
  register_attachment_routes(server, state, hub);
  register_trash_routes(server, state, hub);
  register_clip_routes(server, state, hub);

  auto unknown_endpoint = [](const httplib::Request& req, httplib::Response& res) {
    send_error(res, Error{ErrorCode::NotFound, std::string(text::kNoSuchEndpoint), ""});
    (void)req;
  };
  // Without these patterns a GET for a mistyped endpoint such as /api/typo would reach the file
  // route below and get the index page with a 200.
  server.Get(R"(/api/.*)", unknown_endpoint);
  server.Post(R"(/api/.*)", unknown_endpoint);
  server.Put(R"(/api/.*)", unknown_endpoint);
  server.Delete(R"(/api/.*)", unknown_endpoint);
  server.Patch(R"(/api/.*)", unknown_endpoint);

  std::string dist = m_impl->dist_root;
  server.Get(R"(/.*)", [dist](const httplib::Request& req, httplib::Response& res) {
    auto file = resolve_static_file(dist, req.path);
    if (!file.found)
      return send_error(res, Error{ErrorCode::NotFound, std::string(text::kNotFound), ""});
    send_file(res, file.file, file.content_type, file.cache_control);
  });
}

// Defined here because unique_ptr needs the complete Impl to delete it.
HttpService::~HttpService() = default;

// Kept apart from serve, so the caller learns of a taken port before a thread blocks.
common::Result<void> HttpService::bind() {
  if (!m_impl->server.bind_to_port("127.0.0.1", m_impl->port))
    return Error{ErrorCode::Io, "无法监听 127.0.0.1:" + std::to_string(m_impl->port) + "，端口可能已被占用",
                 "bind"};
  return {};
}

void HttpService::serve() { m_impl->server.listen_after_bind(); }

void HttpService::stop() { m_impl->server.stop(); }

}  // namespace tolvaren::http
