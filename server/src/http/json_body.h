#pragma once

// Private to http/: reading the JSON object a POST sends.

#include <string_view>

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "common/text.h"

namespace tolvaren::http {

inline common::Result<nlohmann::json> parse_json_object(std::string_view body) {
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded())
    return common::Error{common::ErrorCode::BadRequest, std::string(text::kBadJson), ""};
  if (!parsed.is_object())
    return common::Error{common::ErrorCode::BadRequest, std::string(text::kBodyNotObject), ""};
  return parsed;
}

/// The string field `name`, or a 400 naming it.
inline common::Result<std::string> string_field(const nlohmann::json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string())
    return common::Error{common::ErrorCode::BadRequest, text::missing_field(name), ""};
  return it->get<std::string>();
}

inline std::string dump_json(const nlohmann::json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tolvaren::http
