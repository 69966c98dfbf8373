/*
 * Checks that front matter and body survive the trip between note text and its parsed form.
 * parse_note_text splits a text into meta and body, while compose_note_text takes the current
 * text, the wanted meta and a new body and returns the whole text. Some compose tests compare
 * exact output and others feed it back through the parser, so the two functions have to agree on
 * fences and quoting.
 */
#include "vault/front_matter.h"

#include <gtest/gtest.h>

using namespace tolvaren::vault;
using Json = nlohmann::ordered_json;

TEST(ParseNoteText, TypesValuesAsYamlDoes) {
  auto note = parse_note_text(
      "---\nfavorite: true\nreadMinutes: 7\nratio: 1.5\ncreated: 2024-03-01T08:00:00.000Z\nquoted: \"true\"\n"
      "tags: [a, 中文]\nnothing:\n---\n# Body\n");
  EXPECT_EQ(note.meta["favorite"], Json(true));
  EXPECT_EQ(note.meta["readMinutes"], Json(7));
  EXPECT_EQ(note.meta["ratio"], Json(1.5));
  EXPECT_EQ(note.meta["created"], Json("2024-03-01T08:00:00.000Z"));
  // Quotes decide the type: the bare true above becomes a boolean, the quoted one stays a string.
  EXPECT_EQ(note.meta["quoted"], Json("true"));
  EXPECT_EQ(note.meta["tags"], Json::parse(R"(["a","中文"])"));
  EXPECT_TRUE(note.meta["nothing"].is_null());
  EXPECT_EQ(note.body, "# Body\n");
}

TEST(ParseNoteText, KeepsEverythingAsBodyWithoutAValidBlock) {
  // An unclosed fence, broken YAML and a list instead of a mapping all leave the text whole,
  // fences included, so no content is lost.
  for (const char* text : {"# No front matter\n", "---\nunclosed: yes\n", "---\n: [broken\n---\nbody",
                           "---\n- a list\n---\nbody"}) {
    auto note = parse_note_text(text);
    EXPECT_TRUE(note.meta.empty()) << text;
    EXPECT_EQ(note.body, text);
  }
}

TEST(ParseNoteText, ReadsCrlfFences) {
  auto note = parse_note_text("---\r\ntype: article\r\n---\r\nbody\r\n");
  EXPECT_EQ(note.meta["type"], Json("article"));
  EXPECT_EQ(note.body, "body\r\n");
}

TEST(ComposeNoteText, ValuesReadBackExactly) {
  // Several strings would change if written bare: "yes" and "2024" could read back as other types,
  // "#tag" as a comment, and " spaced " would lose its blanks.
  const Json meta = Json::parse(R"({
    "type": "article", "created": "2024-03-01T08:00:00.000Z", "favorite": true, "trashed": true,
    "source": "https://example.com/a?b=1#c", "author": "张三: 作者", "url": "yes", "publishedAt": "2024",
    "readMinutes": 12, "summary": "line one\nline \"two\"", "ratio": 0.25, "empty": "", "lead": " spaced ",
    "hash": "#tag", "list": [1, "two", false], "nested": {"k": "v"}
  })");
  std::string text = compose_note_text("", meta, "# Body\n");
  auto note = parse_note_text(text);
  // ordered_json compares objects in key order, so this also fails if keys come back rearranged.
  EXPECT_EQ(note.meta, meta) << text;
  EXPECT_EQ(note.body, "# Body\n");
}

TEST(ComposeNoteText, KeepsUnknownKeysAndUnchangedTextDropsUnsetClientKeys) {
  const std::string current =
      "---\n# kept comment\ntags:\n  - 项目\n  - b\nfavorite: true\ntrashed: true\nstatus: draft   # mine\n"
      "created: 2024-01-01\n---\nold body\n";
  // Keys missing here meet different fates: favorite and trashed are dropped, tags stays with its
  // layout. The changed status line loses its trailing comment, and the new type goes last.
  const Json meta = Json::parse(R"({"type": "note", "created": "2024-01-01", "status": "done"})");
  std::string text = compose_note_text(current, meta, "new body\n");
  EXPECT_EQ(text,
            "---\n# kept comment\ntags:\n  - 项目\n  - b\nstatus: done\ncreated: 2024-01-01\ntype: note\n---\nnew body\n");
}

TEST(ComposeNoteText, WritesBothPluginSpellingsAsOneKey) {
  // The hyphenated spelling is the one written, once, even when the old text and the meta hold
  // only the camel case form.
  const Json meta = Json::parse(R"({"excalidraw-plugin": "parsed", "created": "x", "excalidrawPlugin": "parsed"})");
  std::string text = compose_note_text("", meta, "body");
  EXPECT_EQ(text, "---\nexcalidraw-plugin: parsed\ncreated: x\n---\nbody");
  const Json camel_only = Json::parse(R"({"excalidrawPlugin": "parsed"})");
  EXPECT_EQ(compose_note_text("---\nexcalidrawPlugin: parsed\n---\n", camel_only, ""),
            "---\nexcalidraw-plugin: parsed\n---\n");
}

TEST(ComposeNoteText, LeavesNoBlockWhenNothingIsLeft) {
  EXPECT_EQ(compose_note_text("---\nfavorite: true\n---\nbody", Json::object(), "body"), "body");
}

TEST(ComposeNoteText, BodyThatOpensWithAFenceReadsBackWhole) {
  // Without extra care such a body would be taken for front matter on the next read.
  for (const char* body : {"---\nfoo: 1\n---\nreal\n", "---\r\n- a list\r\n---\r\n", "---\n---\n"}) {
    std::string text = compose_note_text("", Json::object(), body);
    auto note = parse_note_text(text);
    EXPECT_TRUE(note.meta.empty()) << text;
    EXPECT_EQ(note.body, body);
  }
  EXPECT_EQ(compose_note_text("", Json::object(), "--- not a fence\n"), "--- not a fence\n");
}
