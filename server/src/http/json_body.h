#pragma once

// Private to http/: reading the JSON object a POST sends.

#include <array>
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

/// The string fields `names` of `body`, in order, or a 400 for the first that is missing.
template <std::size_t N>
common::Result<std::array<std::string, N>> string_fields(const nlohmann::json& body, const std::array<const char*, N>& names) {
  std::array<std::string, N> values;
  for (std::size_t field_idx = 0; field_idx < N; ++field_idx)
    values[field_idx] = TRY(string_field(body, names[field_idx]));
  return values;
}

/// The same for a request body, with a 400 for a body that is no JSON object.
template <std::size_t N>
common::Result<std::array<std::string, N>> request_fields(std::string_view body, const std::array<const char*, N>& names) {
  return string_fields(TRY(parse_json_object(body)), names);
}

inline std::string dump_json(const nlohmann::json& json) {
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tolvaren::http
