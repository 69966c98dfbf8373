/*
 * Saves a web page as a note in the vault. The address is parsed and reduced to a key, existing
 * notes are searched for that key, and only then does a helper process fetch and convert the page,
 * with JSON passed both ways. A good answer becomes a note with metadata and Markdown; a failure
 * is returned, or replaced by a short stub note when the caller allows it and the failure permits
 * it. Both kinds of note go through the same saving step, whose errors are returned without a
 * further attempt.
 */
#include "clip/clipper.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

#include "clip/helper_process.h"
#include "common/log.h"
#include "common/text.h"
#include "vault/id_map.h"

namespace tolvaren::clip {

using common::Error;
using common::ErrorCode;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kLongestFileStem = 80;
constexpr std::size_t kLongestSummary = 200;
// The helper's own timeout covers the fetch; this covers starting Node and converting the page.
constexpr std::chrono::milliseconds kHelperOverhead{8000};

// Changes ASCII letters only; the bytes of other UTF-8 characters pass through untouched.
std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The clock is read in whole seconds, so the milliseconds are a fixed `.000`.
std::string iso_now() {
  std::time_t seconds = std::time(nullptr);
  std::tm utc {};
  ::gmtime_r(&seconds, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return buffer;
}

struct Address {
  std::string scheme;
  std::string host;  // With the port, as written.
  std::string rest;  // Path and query.
};

// Splits an http or https address and returns nothing for any other scheme or an empty host. After
// the scheme, `me@Host:8080/a?b#c` gives the host `host:8080` and the rest `/a?b`. Only scheme and
// host are lowered, as paths may depend on case.
std::optional<Address> parse_address(std::string_view url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos)
    return std::nullopt;
  Address address;
  address.scheme = lower(url.substr(0, scheme_end));
  if (address.scheme != "http" && address.scheme != "https")
    return std::nullopt;
  // Blanks and control characters are refused anywhere in the address; bytes from 0x80 up are
  // allowed.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f)
      return std::nullopt;
  }
  auto rest = url.substr(scheme_end + 3);
  auto host_end = rest.find_first_of("/?#");
  auto authority = rest.substr(0, host_end);
  // Drops a user name or password in front of the host, so neither gets into the key or the host
  // name. The last `@` is the one that counts.
  if (auto at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  if (authority.empty())
    return std::nullopt;
  address.host = lower(authority);
  address.rest = host_end == std::string_view::npos ? std::string() : std::string(rest.substr(host_end));
  // The fragment only points inside a page, so addresses that differ just there are the same page.
  if (auto hash = address.rest.find('#'); hash != std::string::npos)
    address.rest.erase(hash);
  return address;
}

std::string host_name(const Address& address) {
  std::string host = address.host.substr(0, address.host.rfind(':') == std::string::npos || address.host.front() == '['
                                                 ? std::string::npos
                                                 : address.host.rfind(':'));
  if (host.rfind("www.", 0) == 0)
    host.erase(0, 4);
  return host;
}

// Cuts UTF-8 text to at most `limit` code points.
std::string cut_text(std::string_view text, std::size_t limit) {
  std::size_t points = 0;
  for (std::size_t byte_idx = 0; byte_idx < text.size(); ++byte_idx) {
    // Bytes of the form 10xxxxxx continue a character, so the cut falls only where a new one
    // starts. With a limit of 2, `aé漢` is cut at byte 3 and gives `aé`.
    if ((static_cast<unsigned char>(text[byte_idx]) & 0xc0) != 0x80) {
      if (points == limit)
        return std::string(text.substr(0, byte_idx));
      ++points;
    }
  }
  return std::string(text);
}

// A title as a file name: no separators, nothing that breaks a wiki link, no leading dot.
std::string file_stem_for(std::string_view title, std::string_view fallback) {
  std::string stem;
  for (unsigned char c : title) {
    // Bytes from 0x80 up are left alone, which keeps UTF-8 titles intact.
    bool unsafe = c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|#^[]").find(static_cast<char>(c)) != std::string_view::npos;
    char next = unsafe ? ' ' : static_cast<char>(c);
    // Drops leading blanks and folds runs into one, counting replaced characters as blanks: `A: B
    // / C` becomes `A B C`.
    if (next == ' ' && (stem.empty() || stem.back() == ' '))
      continue;
    stem.push_back(next);
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
    stem.pop_back();
  while (!stem.empty() && stem.front() == '.')
    stem.erase(0, 1);
  stem = cut_text(stem, kLongestFileStem);
  // Cutting to the limit may leave a blank at the end again.
  while (!stem.empty() && stem.back() == ' ')
    stem.pop_back();
  // The recursive call passes an empty fallback, so it goes one level deep at most and ends with
  // the fixed untitled name.
  if (stem.empty())
    return fallback.empty() ? std::string(text::kClipUntitled) : file_stem_for(fallback, {});
  return stem;
}

// About 400 Chinese characters or 220 words a minute.
int read_minutes(std::string_view text) {
  std::size_t wide = 0;
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t byte_idx = 0; byte_idx < text.size(); ++byte_idx) {
    unsigned char c = static_cast<unsigned char>(text[byte_idx]);
    // These are the lead bytes of characters from U+2000 up; each is counted once, and its
    // continuation bytes are skipped by the next test.
    if (c >= 0xe2) {
      ++wide;
      in_word = false;
      continue;
    }
    // Leaves `in_word` as it is, so an accented letter doesn't split a word: `naïve` counts once.
    if (c >= 0x80)
      continue;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter && !in_word)
      ++words;
    in_word = letter;
  }
  // 500 wide characters and 110 words give 1.25 + 0.5 = 1.75, rounded up to 2. Empty text still
  // yields 1.
  double minutes = static_cast<double>(wide) / 400.0 + static_cast<double>(words) / 220.0;
  return std::max(1, static_cast<int>(std::ceil(minutes)));
}

// Only the text is lowered while comparing, so the needle must already be in lower case.
bool contains_ignoring_case(std::string_view text, std::string_view lower_needle) {
  auto lowered = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto it = std::search(text.begin(), text.end(), lower_needle.begin(), lower_needle.end(),
                        [&](char a, char b) { return lowered(a) == b; });
  return it != text.end();
}

std::optional<std::string> find_clipped(vault::Vault& vault, const std::string& key, const Address& address) {
  std::optional<std::string> found;
  vault.visit_notes([&](const vault::NoteRecord& record) {
    // The plain text search for the host spares most notes the JSON parse. The callback doesn't
    // stop the visit, so after a hit the remaining calls return at once.
    if (found || !contains_ignoring_case(record.json, address.host) || record.path.rfind("_trash/", 0) == 0)
      return;
    auto parsed = Json::parse(record.json, nullptr, false);
    if (parsed.is_discarded())
      return;
    // On a note without `meta` this adds a null member to the local copy, which the `is_object`
    // test below then rejects.
    auto& meta = parsed["meta"];
    if (!meta.is_object() || meta.value("trashed", false) == true || !meta.contains("url") || !meta["url"].is_string())
      return;
    // The stored address is reduced to a key in the same way as the new one. An address that can't
    // be parsed has no key and so never matches.
    if (address_key(meta["url"].get<std::string>()) == key)
      found = record.json;
  });
  return found;
}

ClipFailure failure(ErrorCode code, std::string message, std::string stable_code, bool can_stub, std::string detail = {}) {
  return ClipFailure{Error{code, std::move(message), std::move(detail)}, std::move(stable_code), can_stub, std::nullopt};
}

// Maps the helper's codes to errors for the caller. Only `invalid_url` forbids a stub. Codes not
// listed here are reported as `helper_failed`, so callers see a fixed set.
ClipFailure failure_from_helper(const Json& answer) {
  std::string code = answer.value("code", "helper_failed");
  std::string detail = answer.value("detail", "");
  if (code == "invalid_url")
    return failure(ErrorCode::BadRequest, std::string(text::kClipInvalidUrl), code, false);
  if (code == "timeout")
    return failure(ErrorCode::Unavailable, std::string(text::kClipTimeout), code, true);
  if (code == "http_status")
    return failure(ErrorCode::Unavailable, text::clip_http_status(answer.value("status", 0)), code, true);
  if (code == "fetch_failed")
    return failure(ErrorCode::Unavailable, std::string(text::kClipFetchFailed), code, true, detail);
  if (code == "too_large")
    return failure(ErrorCode::Unavailable, std::string(text::kClipTooLarge), code, true);
  if (code == "not_html")
    return failure(ErrorCode::Unavailable, std::string(text::kClipNotHtml), code, true, detail);
  if (code == "no_article")
    return failure(ErrorCode::Unavailable, std::string(text::kClipNoArticle), code, true);
  return failure(ErrorCode::Internal, std::string(text::kClipHelperFailed), "helper_failed", true, detail);
}

std::variant<Clipped, ClipFailure> save_note(vault::Vault& vault, const std::string& title, Json meta, std::string body,
                                             std::string_view fallback_stem, std::vector<std::string> warnings) {
  vault::PutNoteRequest request;
  // The id is made here, not left to the vault, because the saved note is read back by it after
  // the request has been moved away.
  std::string id = vault::make_note_id();
  request.id = id;
  request.path = std::string(kClipFolder) + "/" + file_stem_for(title, fallback_stem) + ".md";
  request.content = std::move(body);
  request.meta = std::move(meta);
  auto written = vault.put_note(std::move(request));
  // No stub is offered for a failed write, as a stub would need the same kind of write.
  if (written.is_error())
    return ClipFailure{written.release_error(), "write_failed", false, std::nullopt};
  auto json = vault.note_json(id);
  if (!json)
    return failure(ErrorCode::Internal, std::string(text::kInternal), "write_failed", false, "clip note not indexed");
  return Clipped{*json, std::move(warnings)};
}

}  // namespace

// The form in which two addresses are compared. Trailing slashes are dropped from the path but not
// from the query, so `/a/?q=1` and `/a?q=1` give the same key. The scheme stays in, so http and
// https addresses differ.
std::optional<std::string> address_key(std::string_view url) {
  auto address = parse_address(url);
  if (!address)
    return std::nullopt;
  std::string rest = address->rest;
  auto query = rest.find('?');
  std::string path = rest.substr(0, query);
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  return address->scheme + "://" + address->host + path + (query == std::string::npos ? "" : rest.substr(query));
}

std::variant<Clipped, ClipFailure> clip_page(vault::Vault& vault, std::string_view url, bool allow_stub,
                                             const ClipSettings& settings) {
  auto address = parse_address(url);
  auto key = address_key(url);
  if (!address || !key)
    return failure(ErrorCode::BadRequest, std::string(text::kClipInvalidUrl), "invalid_url", false);
  // Checked before the helper runs, so a known page isn't fetched again. The failure carries the
  // existing note's JSON.
  if (auto existing = find_clipped(vault, *key, *address)) {
    auto clip_failure = failure(ErrorCode::Conflict, std::string(text::kClipDuplicate), "duplicate", false);
    clip_failure.existing_json = *existing;
    return clip_failure;
  }

  Json request = {{"url", std::string(url)},
                  {"timeoutMs", settings.fetch_timeout.count()},
                  {"maxBytes", settings.largest_page}};
  // The helper gets the fetch timeout itself, and the process is given 8 seconds more: a fetch
  // timeout of 15 seconds allows 23 in all.
  auto ran = run_helper(request.dump(), settings.fetch_timeout + kHelperOverhead);
  ClipFailure fetch_failure;
  std::string page_title;
  if (ran.is_error()) {
    // `Unavailable` from `run_helper` is reported as a timeout, any other error as a helper
    // failure. Both allow a stub.
    bool timed_out = ran.error().code == ErrorCode::Unavailable;
    fetch_failure = ClipFailure{ran.release_error(), timed_out ? "timeout" : "helper_failed", true, std::nullopt};
  } else {
    auto answer = Json::parse(ran.value(), nullptr, false);
    // `value()` works on objects only, so arrays and plain values are turned away before it is
    // used.
    if (answer.is_discarded() || !answer.is_object()) {
      fetch_failure = failure(ErrorCode::Internal, std::string(text::kClipHelperFailed), "helper_failed", true, "unreadable answer");
    } else if (answer.value("ok", false)) {
      std::string host = host_name(*address);
      std::string markdown = answer.value("markdown", "");
      std::string title = answer.value("title", "");
      Json meta = Json::object();
      meta["type"] = "article";
      meta["created"] = iso_now();
      meta["source"] = answer.value("siteName", "").empty() ? host : answer.value("siteName", "");
      // Author, publishing date and summary are left out when empty, rather than stored as empty
      // strings.
      if (auto author = answer.value("byline", ""); !author.empty())
        meta["author"] = cut_text(author, 120);
      // Stored as the caller gave it, not as the key; `find_clipped` derives the key again when it
      // compares.
      meta["url"] = std::string(url);
      if (auto published = answer.value("publishedTime", ""); !published.empty())
        meta["publishedAt"] = published;
      meta["readMinutes"] = read_minutes(markdown);
      if (auto excerpt = answer.value("excerpt", ""); !excerpt.empty())
        meta["summary"] = cut_text(excerpt, kLongestSummary);
      return save_note(vault, title, std::move(meta), markdown + "\n", host, {});
    } else {
      fetch_failure = failure_from_helper(answer);
      // A failed answer may still bring a title, which the stub prefers over one made from the
      // address.
      page_title = answer.value("title", "");
    }
  }
  // Runs before the stub decision, so the failure is logged even when a stub is saved in the end.
  common::log_line("剪藏失败（" + fetch_failure.code + "）：" + host_name(*address) +
                   (fetch_failure.error.detail.empty() ? "" : "，" + fetch_failure.error.detail));
  if (!allow_stub || !fetch_failure.can_stub)
    return fetch_failure;

  std::string host = host_name(*address);
  // Host and path without the query, such as `site/a/b`; `file_stem_for` later turns the slashes
  // into blanks for the file name.
  std::string title = page_title.empty() ? host + address->rest.substr(0, address->rest.find('?')) : page_title;
  while (!title.empty() && title.back() == '/')
    title.pop_back();
  Json meta = Json::object();
  meta["type"] = "article";
  meta["created"] = iso_now();
  meta["source"] = host;
  // With the address stored, the stub counts as a clipped page: clipping the same page again
  // reports a duplicate until the stub is trashed or removed.
  meta["url"] = std::string(url);
  meta["summary"] = std::string(text::kClipStubSaved);
  // A saved stub is returned as a success; the warning is what tells the caller that the page's
  // text is absent.
  return save_note(vault, title, std::move(meta), text::clip_stub_body(url, fetch_failure.error.message), host,
                   {std::string(text::kClipStubSaved)});
}

}  // namespace tolvaren::clip
