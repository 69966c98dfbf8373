/*
 * Checks the path rules for notes: normalize_note_path cleans a relative path or returns an error
 * with a message, title_from_path derives a title, and free_name finds an unused path.
 */
#include "vault/paths.h"

#include <gtest/gtest.h>

#include <set>

using namespace tolvaren::vault;

TEST(NormalizeNotePath, AcceptsVaultRelativeNotePaths) {
  struct Case {
    const char* raw;
    const char* normalized;
  };
  // Backslashes become slashes, and empty or "." segments vanish, but letter case is kept.
  const Case cases[] = {
      {"a.md", "a.md"},
      {"Inbox/笔记 一.md", "Inbox/笔记 一.md"},
      {"./x//y/./b.excalidraw.md", "x/y/b.excalidraw.md"},
      {"win\\style\\c.EXCALIDRAW", "win/style/c.EXCALIDRAW"},
      {"_trash/batch/d.MD", "_trash/batch/d.MD"},
  };
  for (const auto& c : cases) {
    auto result = normalize_note_path(c.raw);
    ASSERT_FALSE(result.is_error()) << c.raw << ": " << result.error().message;
    EXPECT_EQ(result.value(), c.normalized);
  }
}

TEST(NormalizeNotePath, RefusesPathsThatLeaveTheVaultOrAreNotNotes) {
  // The explicit length keeps all six characters; without it the string would end at the NUL and
  // be just "a".
  const std::string nul_path("a\0b.md", 6);
  const std::string refused[] = {
      "",        "/etc/passwd.md", "../a.md",     "a/../../b.md", "C:/x.md",   nul_path,
      "a\nb.md", ".quob/x.md",     "x/.git/a.md", ".hidden.md",   "a.txt",
      "a",       "folder/.md",     "a.mdx",       "a.excalidraw.json",
  };
  for (const auto& raw : refused) {
    auto result = normalize_note_path(raw);
    EXPECT_TRUE(result.is_error()) << "accepted: " << raw;
    // The expectation above does not stop the test, so error() is read only when there is one.
    if (result.is_error()) {
      EXPECT_FALSE(result.error().message.empty());
    }
  }
}

TEST(TitleFromPath, DropsTheNoteExtensionInAnyCase) {
  EXPECT_EQ(title_from_path("a/b/Plan.md"), "Plan");
  EXPECT_EQ(title_from_path("Board.excalidraw.md"), "Board");
  EXPECT_EQ(title_from_path("x/Raw.Excalidraw"), "Raw");
  // Only the note extension goes; the earlier dot in v1.2 stays.
  EXPECT_EQ(title_from_path("v1.2 notes.MD"), "v1.2 notes");
}

TEST(FreeName, NumbersTheStemAndKeepsTheWholeExtension) {
  // The plain name and number 2 are both taken, so the search ends at 3, placed before the whole
  // .excalidraw.md.
  std::set<std::string> taken = {"a/b.excalidraw.md", "a/b 2.excalidraw.md"};
  auto is_taken = [&](const std::string& path) { return taken.contains(path); };
  EXPECT_EQ(free_name("a/b.excalidraw.md", is_taken), "a/b 3.excalidraw.md");
  EXPECT_EQ(free_name("a/c.md", is_taken), "a/c.md");
}
