/*
 * Runs check_request over a table of methods, hosts and origins, with 4317 as the server's port,
 * and compares the refusal each row gets.
 */
#include "http/request_guard.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tolvaren::http;

TEST(CheckRequest, AnswersOnlyItsOwnHostAndOrigin) {
  struct Case {
    const char* method;
    const char* host;
    std::optional<const char*> origin;
    Refusal expected;
  };
  // The host must carry the right port, and its case doesn't matter. A foreign origin is accepted
  // on GET but refused on PUT. The last row starts with the correct origin, so a mere prefix
  // comparison would wrongly accept it.
  const Case cases[] = {
      {"GET", "127.0.0.1:4317", std::nullopt, Refusal::None},
      {"GET", "LOCALHOST:4317", std::nullopt, Refusal::None},
      {"GET", "evil.example:4317", std::nullopt, Refusal::Host},
      {"GET", "127.0.0.1:80", std::nullopt, Refusal::Host},
      {"GET", "127.0.0.1", std::nullopt, Refusal::Host},
      {"GET", "", std::nullopt, Refusal::Host},
      {"GET", "127.0.0.1:4317", "https://evil.example", Refusal::None},
      {"PUT", "127.0.0.1:4317", "http://127.0.0.1:4317", Refusal::None},
      {"DELETE", "localhost:4317", "http://localhost:4317", Refusal::None},
      {"PUT", "127.0.0.1:4317", "https://evil.example", Refusal::Origin},
      {"POST", "127.0.0.1:4317", "null", Refusal::Origin},
      {"POST", "127.0.0.1:4317", "http://127.0.0.1:4318", Refusal::Origin},
      {"DELETE", "127.0.0.1:4317", "http://127.0.0.1:4317.evil.example", Refusal::Origin},
  };
  for (const auto& c : cases) {
    // Stays empty when the row has no origin, which differs from the literal text "null" that
    // browsers send for an opaque origin.
    std::optional<std::string_view> origin;
    if (c.origin)
      origin = *c.origin;
    EXPECT_EQ(check_request(c.method, c.host, origin, 4317), c.expected)
        << c.method << " " << c.host << " " << c.origin.value_or("-");
  }
}
