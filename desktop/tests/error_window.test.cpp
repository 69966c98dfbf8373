#include <gtest/gtest.h>

#include <regex>

#include "error_window.h"
#include "shell/url.h"

using namespace tolvaren;

TEST(ErrorPage, EscapesTheFiveCharactersAmpersandFirst) {
  EXPECT_EQ(escape_html(R"(a & b <c> "d" 'e' &amp;)"), "a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39; &amp;amp;");
  EXPECT_EQ(escape_html(""), "");
}

TEST(ErrorPage, IsOneLineDocumentWithTheMessageInsideThePreBlock) {
  std::string message = "dorede 没有在 30 秒内就绪。\n\n[agentd:stderr] <script>alert(1)</script>";
  std::string document = error_document(message);
  EXPECT_EQ(
      document,
      std::string(
          R"(<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>Tolvaren 启动失败</title><style>)") +
          R"(body{margin:0;padding:32px;background:#17171f;color:#ececf5;font:14px/1.6 -apple-system,BlinkMacSystemFont,"Segoe UI",sans-serif})" +
          "h1{font-size:18px;margin:0 0 12px}" +
          "pre{white-space:pre-wrap;word-break:break-word;background:#23232e;border:1px solid "
          "#353544;border-radius:8px;padding:16px;color:#c9c9dd}" +
          "</style></head><body><h1>Tolvaren 无法启动本地服务</h1><pre>" +
          "dorede 没有在 30 秒内就绪。\n\n[agentd:stderr] &lt;script&gt;alert(1)&lt;/script&gt;" +
          "</pre></body></html>");
  EXPECT_EQ(document.find("<script"), std::string::npos);
  EXPECT_NE(error_document("").find("<pre></pre>"), std::string::npos);
}

TEST(ErrorPage, AddressIsPercentEncodedWithUppercaseHexOnly) {
  EXPECT_EQ(percent_encode("aZ09-._~ \n%中"), "aZ09-._~%20%0A%25%E4%B8%AD");
  std::string address = error_page_address("找不到 agentd 运行时（已检查：/x y/runtime）。\n'\"&");
  ASSERT_TRUE(address.starts_with("data:text/html;charset=utf-8,%3C%21doctype%20html%3E"));
  std::string encoded = address.substr(std::string("data:text/html;charset=utf-8,").size());
  EXPECT_TRUE(std::regex_match(encoded, std::regex("([A-Za-z0-9._~-]|%[0-9A-F]{2})*")));
  auto parsed = shell::parse_url(address);
  ASSERT_FALSE(parsed.is_error()) << parsed.error().detail;
  EXPECT_EQ(parsed.value().text(), address);
}
