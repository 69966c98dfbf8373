/*
 * Turns a failure message into a complete HTML page, packs the page into a data: URL and opens a
 * window on it. The message is escaped for HTML first, the finished page is then percent-encoded
 * as a whole, and the address passes through the shell's URL parser before the window is created.
 * That order matters: the escaping keeps markup in the message as plain text, and the encoding
 * keeps the page's own quotes, spaces and number signs from breaking the URL.
 */
#include "error_window.h"

#include "shell/url.h"
#include "text.h"

namespace tolvaren {

std::string escape_html(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
    case '&':
      escaped += "&amp;";
      break;
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    case '\'':
      escaped += "&#39;";
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

std::string error_document(std::string_view message) {
  std::string document = R"(<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>)";
  document += text::kErrorWindowTitle;
  document += "</title><style>";
  document +=
      R"(body{margin:0;padding:32px;background:#17171f;color:#ececf5;font:14px/1.6 -apple-system,BlinkMacSystemFont,"Segoe UI",sans-serif})";
  document += "h1{font-size:18px;margin:0 0 12px}";
  document +=
      "pre{white-space:pre-wrap;word-break:break-word;background:#23232e;border:1px solid "
      "#353544;border-radius:8px;padding:16px;color:#c9c9dd}";
  document += "</style></head><body><h1>";
  document += text::kErrorWindowHeading;
  document += "</h1><pre>";
  document += escape_html(message);
  document += "</pre></body></html>";
  return document;
}

std::string percent_encode(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Worst case: each byte grows to three characters.
  encoded.reserve(bytes.size() * 3);
  for (char c : bytes) {
    // Where char is signed, bytes from 0x80 up are negative, and the shift below would index kHex
    // out of range.
    auto byte = static_cast<unsigned char>(c);
    bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '.' || byte == '_' || byte == '~';
    if (unreserved) {
      encoded += c;
      continue;
    }
    encoded += '%';
    // High half first, then low: a space, 0x20, becomes %20.
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}

std::string error_page_address(std::string_view message) {
  return "data:text/html;charset=utf-8," + percent_encode(error_document(message));
}

Result<void> show_error_window(shell::App& app, std::string_view message) {
  auto address = shell::parse_url(error_page_address(message));
  if (address.is_error())
    return Error::with_message(std::string(text::kErrorPageAddressFailed) + address.error().detail);
  shell::WindowOptions options;
  // The label the main window also uses, so on_second_launch finds and raises this window too.
  options.label = "main";
  options.url = address.value().text();
  options.title = text::kErrorWindowTitle;
  options.inner_size = {860, 560};
  options.centred = true;
  auto created = app.create_window(options);
  if (created.is_error())
    return Error::with_message(std::string(text::kErrorWindowFailed) + created.error().text());
  return {};
}

}  // namespace tolvaren
