#pragma once

// Failures are values. `message` is what the user reads (Chinese, from text.h); `detail` is the
// system's own text for a low layer, which the caller that knows the context folds into a message.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tolvaren {

struct Error {
  std::string message;
  std::string detail;

  static Error with_message(std::string message) { return Error{std::move(message), {}}; }
  static Error with_detail(std::string detail) { return Error{{}, std::move(detail)}; }
  static Error from_errno(int error_number, const std::string& what);

  // The text to show when no layer above has added a message of its own.
  const std::string& text() const { return message.empty() ? detail : message; }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}
  Result(Error error) : m_value(std::move(error)) {}

  bool is_error() const { return std::holds_alternative<Error>(m_value); }
  const Error& error() const {
    assert(is_error());
    return std::get<Error>(m_value);
  }
  const T& value() const {
    assert(!is_error());
    return std::get<T>(m_value);
  }
  T release_value() { return std::move(std::get<T>(m_value)); }
  Error release_error() { return std::move(std::get<Error>(m_value)); }

 private:
  std::variant<T, Error> m_value;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : m_error(std::move(error)), m_failed(true) {}

  bool is_error() const { return m_failed; }
  const Error& error() const {
    assert(m_failed);
    return m_error;
  }
  Error release_error() { return std::move(m_error); }
  void release_value() {}

 private:
  Error m_error;
  bool m_failed = false;
};

}  // namespace tolvaren

#define TRY(expr)                         \
  ({                                      \
    auto _try_result = (expr);            \
    if (_try_result.is_error())           \
      return _try_result.release_error(); \
    _try_result.release_value();          \
  })
