/*
 * Turns the body of a note PUT into a checked request, or a BadRequest error for a malformed body,
 * field or id. Required fields are checked before any is read, and the path is stored in
 * normalized form. An optional field that is absent or null leaves the request's default
 * untouched.
 */
#include "http/note_request.h"

#include "common/text.h"
#include "vault/paths.h"

namespace tolvaren::http {

using common::Error;
using common::ErrorCode;
using common::Result;
using Json = nlohmann::ordered_json;

Result<vault::PutNoteRequest> parse_put_note(std::string_view body) {
  // The `false` turns parse exceptions off; bad input comes back as a discarded value instead.
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_discarded())
    return Error{ErrorCode::BadRequest, std::string(text::kBadJson), "PUT /api/note body"};
  if (!parsed.is_object())
    return Error{ErrorCode::BadRequest, std::string(text::kBodyNotObject), "PUT /api/note body"};
  for (const char* field : {"id", "path", "content"}) {
    // `contains` has to come first: `[]` on a mutable object would insert a missing key as null.
    if (!parsed.contains(field) || !parsed[field].is_string())
      return Error{ErrorCode::BadRequest, text::missing_field(field), field};
  }
  vault::PutNoteRequest request;
  request.id = parsed["id"].get<std::string>();
  if (!vault::is_valid_note_id(request.id))
    return Error{ErrorCode::BadRequest, std::string(text::kIdInvalid), "id"};
  request.path = TRY(vault::normalize_note_path(parsed["path"].get_ref<const std::string&>()));
  request.content = parsed["content"].get<std::string>();
  if (parsed.contains("meta") && !parsed["meta"].is_null()) {
    if (!parsed["meta"].is_object())
      return Error{ErrorCode::BadRequest, text::missing_field("meta"), "meta"};
    request.meta = std::move(parsed["meta"]);
  }
  if (parsed.contains("baseMtimeMs") && !parsed["baseMtimeMs"].is_null()) {
    if (!parsed["baseMtimeMs"].is_number())
      return Error{ErrorCode::BadRequest, text::missing_field("baseMtimeMs"), "baseMtimeMs"};
    request.base_mtime_ms = parsed["baseMtimeMs"].get<double>();
  }
  return request;
}

}  // namespace tolvaren::http
