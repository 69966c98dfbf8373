#pragma once

#include <string_view>

#include "common/result.h"
#include "vault/vault.h"

namespace tolvaren::http {

/// Reads the body of PUT /api/note: `id`, `path`, `content` (strings), `meta` (object, optional)
/// and `baseMtimeMs` (number, optional). The path is checked and normalised.
common::Result<vault::PutNoteRequest> parse_put_note(std::string_view body);

}  // namespace tolvaren::http
