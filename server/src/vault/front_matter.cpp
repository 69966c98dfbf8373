#include "vault/front_matter.h"

#include <yaml-cpp/yaml.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace tolvaren::vault {

using json = nlohmann::ordered_json;

namespace {

// The properties the client sends on every write; one that is absent from a write was unset.
constexpr std::array<std::string_view, 12> kClientKeys = {
    "type",   "excalidraw-plugin", "excalidrawPlugin", "created", "favorite",    "trashed",
    "source", "author",            "url",              "publishedAt", "readMinutes", "summary"};

bool is_client_key(std::string_view key) {
  for (auto known : kClientKeys) {
    if (known == key)
      return true;
  }
  return false;
}

struct Block {
  std::string_view yaml;  // The lines between the fences.
  std::string_view body;  // Everything after the closing fence's line.
};

std::optional<Block> find_block(std::string_view text) {
  auto first_line_end = text.find('\n');
  if (first_line_end == std::string_view::npos)
    return std::nullopt;
  auto first_line = text.substr(0, first_line_end);
  if (!first_line.empty() && first_line.back() == '\r')
    first_line.remove_suffix(1);
  if (first_line != "---")
    return std::nullopt;
  std::size_t line_start = first_line_end + 1;
  while (line_start <= text.size()) {
    auto line_end = text.find('\n', line_start);
    auto line = text.substr(line_start, line_end == std::string_view::npos ? std::string_view::npos
                                                                          : line_end - line_start);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line == "---" || line == "...") {
      Block block;
      block.yaml = text.substr(first_line_end + 1, line_start - first_line_end - 1);
      block.body = line_end == std::string_view::npos ? std::string_view{} : text.substr(line_end + 1);
      return block;
    }
    if (line_end == std::string_view::npos)
      break;
    line_start = line_end + 1;
  }
  return std::nullopt;
}

bool all_digits(std::string_view text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

// YAML 1.2 core schema resolution of a plain scalar.
json resolve_plain(const std::string& text) {
  if (text.empty() || text == "~" || text == "null" || text == "Null" || text == "NULL")
    return nullptr;
  if (text == "true" || text == "True" || text == "TRUE")
    return true;
  if (text == "false" || text == "False" || text == "FALSE")
    return false;
  std::string_view digits(text);
  if (digits.front() == '-' || digits.front() == '+')
    digits.remove_prefix(1);
  if (all_digits(digits) && digits.size() < 19)
    return std::strtoll(text.c_str(), nullptr, 10);
  // Floats: digits with one dot and/or an exponent.
  std::string_view mantissa = digits;
  std::string_view exponent;
  if (auto e = digits.find_first_of("eE"); e != std::string_view::npos) {
    mantissa = digits.substr(0, e);
    exponent = digits.substr(e + 1);
    if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
      exponent.remove_prefix(1);
    if (!all_digits(exponent))
      return text;
  }
  auto dot = mantissa.find('.');
  if (dot == std::string_view::npos && exponent.empty())
    return text;
  std::string_view whole = dot == std::string_view::npos ? mantissa : mantissa.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : mantissa.substr(dot + 1);
  if ((whole.empty() || all_digits(whole)) && (fraction.empty() || all_digits(fraction)) &&
      !(whole.empty() && fraction.empty()))
    return std::strtod(text.c_str(), nullptr);
  return text;
}

json to_json(const YAML::Node& node) {
  switch (node.Type()) {
  case YAML::NodeType::Scalar:
    if (node.Tag() == "?")
      return resolve_plain(node.Scalar());
    return node.Scalar();
  case YAML::NodeType::Sequence: {
    json array = json::array();
    for (const auto& item : node)
      array.push_back(to_json(item));
    return array;
  }
  case YAML::NodeType::Map: {
    json object = json::object();
    for (const auto& entry : node)
      object[entry.first.Scalar()] = to_json(entry.second);
    return object;
  }
  default:
    return nullptr;
  }
}

struct Entry {
  std::string key;
  json value;
  std::string text;  // The entry's own lines, as written.
};

std::optional<std::vector<std::pair<std::string, json>>> parse_mapping(std::string_view yaml) {
  try {
    YAML::Node root = YAML::Load(std::string(yaml));
    if (root.IsNull())
      return std::vector<std::pair<std::string, json>>{};
    if (!root.IsMap())
      return std::nullopt;
    std::vector<std::pair<std::string, json>> entries;
    for (const auto& entry : root) {
      if (!entry.first.IsScalar())
        return std::nullopt;
      entries.emplace_back(entry.first.Scalar(), to_json(entry.second));
    }
    return entries;
  } catch (const YAML::Exception&) {
    return std::nullopt;
  }
}

bool starts_entry(std::string_view line) {
  if (line.empty())
    return false;
  char c = line.front();
  return c != ' ' && c != '\t' && c != '#' && c != '-' && c != '\r';
}

// Cuts the block into top-level entries so unchanged ones can be written back as they were.
// Falls back to regenerated text when the cut does not agree with the parser.
std::vector<Entry> split_entries(std::string_view yaml, std::string& preamble) {
  auto parsed = parse_mapping(yaml);
  if (!parsed)
    return {};
  std::vector<std::string> chunks;
  std::size_t line_start = 0;
  while (line_start < yaml.size()) {
    auto line_end = yaml.find('\n', line_start);
    std::size_t next = line_end == std::string_view::npos ? yaml.size() : line_end + 1;
    auto line = yaml.substr(line_start, next - line_start);
    if (starts_entry(line))
      chunks.emplace_back(line);
    else if (chunks.empty())
      preamble.append(line);
    else
      chunks.back().append(line);
    line_start = next;
  }
  std::vector<Entry> entries;
  bool agrees = chunks.size() == parsed->size();
  for (std::size_t entry_idx = 0; agrees && entry_idx < chunks.size(); ++entry_idx) {
    // A plain `key:` needs no parser to name its key; anything else (quoted keys…) asks YAML.
    const std::string& expected = (*parsed)[entry_idx].first;
    bool plain_key = chunks[entry_idx].compare(0, expected.size(), expected) == 0 &&
                     chunks[entry_idx].size() > expected.size() && chunks[entry_idx][expected.size()] == ':' &&
                     expected.find_first_of("\"'{}[],#&*!|>%@`") == std::string::npos;
    if (!plain_key) {
      auto single = parse_mapping(chunks[entry_idx]);
      if (!single || single->size() != 1 || (*single)[0].first != expected) {
        agrees = false;
        break;
      }
    }
    std::string text = chunks[entry_idx];
    if (text.back() != '\n')
      text.push_back('\n');
    entries.push_back(Entry{(*parsed)[entry_idx].first, (*parsed)[entry_idx].second, std::move(text)});
  }
  if (agrees)
    return entries;
  entries.clear();
  preamble.clear();
  for (auto& [key, value] : *parsed)
    entries.push_back(Entry{key, value, yaml_value_text(key) + ": " + yaml_value_text(value) + "\n"});
  return entries;
}

bool is_safe_plain(const std::string& text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || text.back() == ':')
    return false;
  if (std::string_view("-?:,[]{}#&*!|>'\"%@`.+0123456789").find(text.front()) != std::string_view::npos)
    return false;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f || c == ',' || c == '[' || c == ']' || c == '{' || c == '}')
      return false;
  }
  if (text.find(": ") != std::string::npos || text.find(" #") != std::string::npos)
    return false;
  if (!resolve_plain(text).is_string())
    return false;
  // Older YAML readers take these as booleans.
  std::string lower;
  for (char c : text)
    lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  for (std::string_view word : {"yes", "no", "on", "off", "y", "n"}) {
    if (lower == word)
      return false;
  }
  return true;
}

}  // namespace

std::string yaml_value_text(const json& value) {
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    if (is_safe_plain(text))
      return text;
  }
  // JSON is YAML's flow syntax, so every other value reads back unchanged.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

NoteText parse_note_text(std::string_view text) {
  NoteText note;
  auto block = find_block(text);
  if (!block) {
    note.body = std::string(text);
    return note;
  }
  auto entries = parse_mapping(block->yaml);
  if (!entries) {
    note.body = std::string(text);
    return note;
  }
  for (auto& [key, value] : *entries)
    note.meta[key] = std::move(value);
  note.body = std::string(block->body);
  return note;
}

std::string compose_note_text(std::string_view current_text, const json& meta, std::string_view body) {
  std::vector<std::pair<std::string, json>> incoming;
  if (meta.is_object()) {
    for (auto it = meta.begin(); it != meta.end(); ++it)
      incoming.emplace_back(it.key(), it.value());
  }
  bool has_dashed = false;
  for (auto& [key, value] : incoming)
    has_dashed = has_dashed || key == "excalidraw-plugin";
  for (auto it = incoming.begin(); it != incoming.end(); ++it) {
    if (it->first != "excalidrawPlugin")
      continue;
    if (has_dashed) {
      incoming.erase(it);
    } else {
      it->first = "excalidraw-plugin";
    }
    break;
  }

  std::string preamble;
  std::vector<Entry> existing;
  if (auto block = find_block(current_text))
    existing = split_entries(block->yaml, preamble);

  std::vector<bool> used(incoming.size(), false);
  std::string lines;
  for (auto& entry : existing) {
    bool sent = false;
    for (std::size_t incoming_idx = 0; incoming_idx < incoming.size(); ++incoming_idx) {
      if (used[incoming_idx] || incoming[incoming_idx].first != entry.key)
        continue;
      used[incoming_idx] = true;
      sent = true;
      const json& value = incoming[incoming_idx].second;
      lines += value == entry.value ? entry.text : yaml_value_text(entry.key) + ": " + yaml_value_text(value) + "\n";
      break;
    }
    if (!sent && !is_client_key(entry.key))
      lines += entry.text;
  }
  for (std::size_t incoming_idx = 0; incoming_idx < incoming.size(); ++incoming_idx) {
    if (used[incoming_idx])
      continue;
    lines += yaml_value_text(incoming[incoming_idx].first) + ": " + yaml_value_text(incoming[incoming_idx].second) + "\n";
  }
  // Without properties the file is the body alone, unless the body itself opens with a fenced
  // block: read back, that block would be taken for the properties and vanish from the text.
  if (lines.empty() && !find_block(body))
    return std::string(body);
  std::string text = "---\n";
  text += preamble;
  text += lines;
  text += "---\n";
  text += body;
  return text;
}

}  // namespace tolvaren::vault
