/*
 * Carries either a value or an Error back to the caller, without exceptions for expected failures.
 * Callers test is_error() before taking a side; for a non-void Result, reading the wrong one
 * throws std::bad_variant_access. TRY does that test, returning the error from the enclosing
 * function or yielding the value, so it fits only functions whose return type can be built from an
 * Error.
 */
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "common/error_code.h"

namespace tolvaren::common {

struct Error {
  ErrorCode code = ErrorCode::Internal;
  std::string message;  // What the user reads, in Chinese, from text.h.
  std::string detail;   // For the log only: errno text, path, SQL.

  static Error from_errno(ErrorCode code, std::string message, std::string detail) {
    // Saved first, because the string work below may itself change errno.
    int saved = errno;
    return Error{code, std::move(message), std::move(detail) + ": " + std::strerror(saved)};
  }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}
  Result(Error error) : m_value(std::move(error)) {}

  bool is_error() const { return std::holds_alternative<Error>(m_value); }
  const Error& error() const { return std::get<Error>(m_value); }
  Error release_error() { return std::move(std::get<Error>(m_value)); }
  T& value() { return std::get<T>(m_value); }
  const T& value() const { return std::get<T>(m_value); }
  // Moves the value out, so the Result should not be read afterwards.
  T release_value() { return std::move(std::get<T>(m_value)); }

 private:
  std::variant<T, Error> m_value;
};

// Lets a function returning Result<void> write `return Ok{};` for success.
struct Ok {};

// A variant cannot hold void, so a flag marks failure; on success error() yields a default Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Ok) {}
  Result(Error error) : m_error(std::move(error)), m_failed(true) {}

  bool is_error() const { return m_failed; }
  const Error& error() const { return m_error; }
  Error release_error() { return std::move(m_error); }
  void release_value() {}

 private:
  Error m_error;
  bool m_failed = false;
};

}  // namespace tolvaren::common

// GCC/Clang statement expression: evaluates to the value, or returns the error from the caller.
#define TRY(expr)                                  \
  ({                                               \
    auto _try_result = (expr);                     \
    if (_try_result.is_error())                    \
      return _try_result.release_error();          \
    _try_result.release_value();                   \
  })
