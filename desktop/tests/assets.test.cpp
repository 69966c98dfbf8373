#include <gtest/gtest.h>

#include <brotli/encode.h>

#include "shell/assets.h"

using namespace tolvaren::shell;

TEST(AssetTable, DecompressesEntriesByAbsolutePath) {
  std::string page = "<!doctype html><title>x</title>" + std::string(500, 'a');
  std::string packed(BrotliEncoderMaxCompressedSize(page.size()), '\0');
  std::size_t packed_size = packed.size();
  ASSERT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_TEXT, page.size(),
                                    reinterpret_cast<const uint8_t*>(page.data()), &packed_size,
                                    reinterpret_cast<uint8_t*>(packed.data())));
  packed.resize(packed_size);
  AssetEntry entries[] = {{"/index.html", 0, packed.size(), page.size()},
                          {"/damaged.js", 0, packed.size() / 2, page.size()}};
  AssetTable table(entries, 2, reinterpret_cast<const unsigned char*>(packed.data()));

  EXPECT_EQ(table.read("/index.html").value(), page);
  EXPECT_TRUE(table.read("/damaged.js").is_error());
  EXPECT_TRUE(table.read("index.html").is_error());
  EXPECT_EQ(AssetTable::media_type("/assets/index-1.js"), "text/javascript");
  EXPECT_EQ(AssetTable::media_type("/excalidraw/fonts/a.woff2"), "font/woff2");
}

TEST(AssetTable, TheBuiltInTableHoldsTheClientBuildWhenThereIsOne) {
  const AssetTable& table = AssetTable::builtin();
  if (table.size() == 0)
    GTEST_SKIP() << "built without a client build in dist/";
  ASSERT_TRUE(table.contains("/index.html"));
  auto page = table.read("/index.html");
  ASSERT_FALSE(page.is_error());
  EXPECT_NE(page.value().find("<html"), std::string::npos);
}
