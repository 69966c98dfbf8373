#pragma once

#include <optional>
#include <string_view>

// Checks every request gets before routing: the loopback API answers only pages it served itself.
namespace tolvaren::http {

enum class Refusal {
  None,
  Host,    // Host is not this service: a DNS-rebinding page on another name.
  Origin,  // A state-changing request sent by another site's page.
};

/// `host` is the Host header ("" when missing), `origin` the Origin header when present.
Refusal check_request(std::string_view method, std::string_view host, std::optional<std::string_view> origin, int port);

}  // namespace tolvaren::http
