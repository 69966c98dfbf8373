/*
 * Unpacks LZ-String base64 text. Whitespace is dropped, each remaining character supplies six
 * bits, and codes of growing width pick entries from a dictionary that is rebuilt while decoding.
 * Everything stays in UTF-16 units until the end mark, since an entry may hold just one half of a
 * surrogate pair; only the finished text is turned into UTF-8.
 */
#include "assets/lz_string.h"

#include <cstdint>
#include <vector>

namespace tolvaren::assets {

namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return 0;  // '=' and anything unknown read as zero bits, as the reference decoder does.
}

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3f)));
  }
}

std::string to_utf8(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t unit_idx = 0; unit_idx < text.size(); ++unit_idx) {
    std::uint32_t unit = text[unit_idx];
    if (unit >= 0xd800 && unit <= 0xdbff && unit_idx + 1 < text.size() && text[unit_idx + 1] >= 0xdc00 &&
        text[unit_idx + 1] <= 0xdfff) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600. The extra increment below skips the second half.
      unit = 0x10000 + ((unit - 0xd800) << 10) + (text[unit_idx + 1] - 0xdc00);
      ++unit_idx;
    }
    append_utf8(out, unit);
  }
  return out;
}

// Keeps a reference to the input, which must outlive the reader. `m_index` is the next character
// to load; it starts at 1 because the constructor has already loaded character 0.
class BitReader {
 public:
  // `value_at` reads `m_input`, so `m_input` has to stay declared before `m_value`.
  explicit BitReader(const std::string& input) : m_input(input), m_value(value_at(0)) {}

  // Takes each character's bits from the highest down, but the first bit read becomes the lowest
  // of the result: `g` is 100000, so `read(2)` on it gives 1.
  std::uint32_t read(int bit_count) {
    std::uint32_t bits = 0;
    for (int bit_idx = 0; bit_idx < bit_count; ++bit_idx) {
      std::uint32_t bit = (m_value & m_position) ? 1 : 0;
      m_position >>= 1;
      if (m_position == 0) {
        m_position = kReset;
        m_value = value_at(m_index++);
      }
      bits |= bit << bit_idx;
    }
    return bits;
  }

  // Turns true once the last bit of the last character has been consumed; reads beyond that
  // deliver zeros.
  bool exhausted() const { return m_index > m_input.size(); }

 private:
  static constexpr std::uint32_t kReset = 32;
  std::uint32_t value_at(std::size_t index) const {
    return index < m_input.size() ? static_cast<std::uint32_t>(base64_value(m_input[index])) : 0;
  }

  const std::string& m_input;
  std::uint32_t m_value;
  std::uint32_t m_position = kReset;
  std::size_t m_index = 1;
};

}  // namespace

std::optional<std::string> decompress_from_base64(std::string_view raw) {
  std::string input;
  input.reserve(raw.size());
  for (char c : raw) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
      input.push_back(c);
  }
  if (input.empty())
    return std::string();

  BitReader reader(input);
  // Slots 0 to 2 are placeholders, because those codes mean an 8-bit literal, a 16-bit literal and
  // the end. Real entries start at 3.
  std::vector<std::u16string> dictionary = {u"", u"", u""};
  std::uint32_t enlarge_in = 4;
  int bit_count = 3;
  std::u16string result;

  std::u16string first;
  switch (reader.read(2)) {
  case 0:
    first = std::u16string(1, static_cast<char16_t>(reader.read(8)));
    break;
  case 1:
    first = std::u16string(1, static_cast<char16_t>(reader.read(16)));
    break;
  default:
    return std::string();
  }
  dictionary.push_back(first);
  std::u16string previous = first;
  result += first;

  while (true) {
    // Ends input that has no end mark. Without this check the zero bits past the end would be read
    // as code 0, a literal, again and again.
    if (reader.exhausted())
      return std::nullopt;
    std::uint32_t code = reader.read(bit_count);
    if (code == 0 || code == 1) {
      // A literal becomes a dictionary entry first and then takes that entry's code, so the lookup
      // below treats it like any other.
      dictionary.emplace_back(1, static_cast<char16_t>(reader.read(code == 0 ? 8 : 16)));
      code = static_cast<std::uint32_t>(dictionary.size() - 1);
      --enlarge_in;
    } else if (code == 2) {
      return to_utf8(result);
    }
    // A literal round fills two slots, so the countdown is checked after each decrement. At width
    // 3 it restarts at 8 and the width becomes 4.
    if (enlarge_in == 0) {
      enlarge_in = 1u << bit_count;
      ++bit_count;
    }
    std::u16string entry;
    // A code equal to the dictionary size names the entry this round is about to add: the previous
    // text plus its own first unit. For `aaa`, the literal `a` takes slot 3, then code 4 gives
    // `aa`.
    if (code < dictionary.size() && code > 2)
      entry = dictionary[code];
    else if (code == dictionary.size())
      entry = previous + previous[0];
    else
      return std::nullopt;
    result += entry;
    dictionary.push_back(previous + entry[0]);
    --enlarge_in;
    previous = std::move(entry);
    if (enlarge_in == 0) {
      enlarge_in = 1u << bit_count;
      ++bit_count;
    }
    // Also keeps the shifts by `bit_count` within the 32 bits of the counter.
    if (bit_count > 24)
      return std::nullopt;
  }
}

}  // namespace tolvaren::assets
