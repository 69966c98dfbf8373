#pragma once

namespace tolvaren::common {

// What went wrong, as far as a caller needs to decide; the HTTP layer maps each to one status.
enum class ErrorCode {
  BadRequest,
  Forbidden,
  NotFound,
  Conflict,
  TooLarge,
  UnsupportedType,
  Unavailable,
  Io,
  Internal,
};

}  // namespace tolvaren::common
