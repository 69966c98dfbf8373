#include "utf8.h"

#include <cstdint>

namespace tolvaren {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `pos`, or 0 with `invalid_length` set to the maximal subpart.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t pos, std::size_t& invalid_length) {
  auto byte = [&](std::size_t idx) { return static_cast<std::uint8_t>(bytes[idx]); };
  std::uint8_t lead = byte(pos);
  invalid_length = 1;
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t offset = 1; offset < length; ++offset) {
    if (pos + offset >= bytes.size())
      return 0;
    std::uint8_t continuation = byte(pos + offset);
    std::uint8_t min = offset == 1 ? low : 0x80;
    std::uint8_t max = offset == 1 ? high : 0xBF;
    if (continuation < min || continuation > max)
      return 0;
    invalid_length = offset + 1;
  }
  return length;
}

// Decodes the code point that ends at `end` in valid UTF-8, returning its start.
std::size_t previous_code_point(std::string_view text, std::size_t end, char32_t& code_point) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80)
    --start;
  auto lead = static_cast<std::uint8_t>(text[start]);
  std::size_t length = end - start;
  char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t idx = start + 1; idx < end; ++idx)
    value = (value << 6) | (static_cast<std::uint8_t>(text[idx]) & 0x3F);
  code_point = value;
  return start;
}

std::size_t next_code_point(std::string_view text, std::size_t start, char32_t& code_point) {
  std::size_t end = start + 1;
  while (end < text.size() && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80)
    ++end;
  previous_code_point(text, end, code_point);
  return end;
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string decoded;
  decoded.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t invalid_length = 0;
    std::size_t length = valid_sequence_length(bytes, pos, invalid_length);
    if (length == 0) {
      decoded += kReplacement;
      pos += invalid_length;
      continue;
    }
    decoded.append(bytes.substr(pos, length));
    pos += length;
  }
  return decoded;
}

std::string_view trim_end_whitespace(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    char32_t code_point = 0;
    std::size_t start = previous_code_point(text, end, code_point);
    if (!is_unicode_whitespace(code_point))
      break;
    end = start;
  }
  return text.substr(0, end);
}

std::string_view trim_whitespace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    char32_t code_point = 0;
    std::size_t next = next_code_point(text, start, code_point);
    if (!is_unicode_whitespace(code_point))
      break;
    start = next;
  }
  return trim_end_whitespace(text.substr(start));
}

}  // namespace tolvaren
