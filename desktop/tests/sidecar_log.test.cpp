/*
 * Checks how output of the service becomes log text. One event is formatted into one line, invalid
 * bytes are replaced on the way, and the log keeps a bounded number of recent lines. Each part is
 * tested by itself with literal input.
 */
#include <gtest/gtest.h>

#include "sidecar_log.h"
#include "utf8.h"

using namespace tolvaren;
using Kind = shell::OutputEvent::Kind;

// Stdout text loses trailing whitespace, including the ideographic space E3 80 80, but keeps its
// indentation. Error text keeps its trailing spaces.
TEST(LogLine, FormatsEveryEventKind) {
  struct Case {
    shell::OutputEvent event;
    std::string expected;
  } cases[] = {
      {{Kind::Stdout, "hello\r", {}, {}}, "[agentd] hello"},
      {{Kind::Stdout, "  indented stays\t \xE3\x80\x80", {}, {}}, "[agentd]   indented stays"},
      {{Kind::Stderr, "bad \xFF byte \xE4\xBD", {}, {}}, "[agentd:stderr] bad \xEF\xBF\xBD byte \xEF\xBF\xBD"},
      {{Kind::Stdout, "", {}, {}}, "[agentd] "},
      {{Kind::Error, "read failed  ", {}, {}}, "[agentd:error] read failed  "},
      {{Kind::Terminated, {}, 0, {}}, "[agentd] exited (code: Some(0), signal: None)"},
      {{Kind::Terminated, {}, 3, {}}, "[agentd] exited (code: Some(3), signal: None)"},
      {{Kind::Terminated, {}, {}, 9}, "[agentd] exited (code: None, signal: Some(9))"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_output_event(c.event), c.expected);
}

// F0 9F 98 is a valid beginning cut short, so its three bytes share one replacement. C0 can never
// begin a sequence, so C0 and AF are replaced separately.
TEST(Utf8, ReplacesEachMaximalInvalidSubpart) {
  struct Case {
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"plain", "plain"},
      {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
      {"\xF0\x9F\x98", "\xEF\xBF\xBD"},                          // truncated 4-byte sequence: one replacement
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong: two
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
      {"a\x80z", "a\xEF\xBF\xBDz"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decode_utf8_lossy(c.bytes), c.expected);
}

TEST(SidecarLog, KeepsTheLastHundredLinesInOrder) {
  SidecarLog log;
  for (int line = 1; line <= 150; ++line)
    log.append("line " + std::to_string(line));
  auto all = log.tail(1000);
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.front(), "line 51");
  EXPECT_EQ(all.back(), "line 150");
  auto last = log.tail(20);
  ASSERT_EQ(last.size(), 20u);
  EXPECT_EQ(last.front(), "line 131");
}
