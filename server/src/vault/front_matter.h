#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// A note file is an optional YAML front-matter block between `---` lines, then the body.
namespace tolvaren::vault {

struct NoteText {
  nlohmann::ordered_json meta = nlohmann::ordered_json::object();  // Front-matter properties, typed as YAML reads them.
  std::string body;                                 // Everything after the block, byte for byte.
};

/// Splits a note file. A file without a block, or whose block is not a YAML mapping, is all body,
/// so nothing in it is hidden from the user or lost on the next write.
NoteText parse_note_text(std::string_view text);

/// Builds the file for `body` with the properties `meta`, starting from the file's current text:
/// keys the client manages but left out are removed, keys it never manages are kept as written,
/// unchanged values keep their original text, and new keys follow in the order given.
/// `excalidrawPlugin` and `excalidraw-plugin` are one key, written as `excalidraw-plugin`.
std::string compose_note_text(std::string_view current_text, const nlohmann::ordered_json& meta, std::string_view body);

/// A YAML scalar, key or flow value that reads back as exactly `value`.
std::string yaml_value_text(const nlohmann::ordered_json& value);

}  // namespace tolvaren::vault
