/*
 * Checks the LZ-string decoder against stored encoder output and against input it must refuse. The
 * expected long text is rebuilt by a loop instead of being stored, and the refusal test reuses the
 * long fixture cut in half. Success is compared directly with a string and failure with nullopt,
 * so a refused fixture fails the first test without a separate check.
 */
#include "assets/lz_string.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvaren::assets {
namespace {

// Produced by lz-string's compressToBase64, the encoder drawing boards are saved with.
constexpr const char* kChinese = "tyun9zRY/4ImmG9yD0hcnoeENB/agOgA4DsDmQ==";
// LZ-string works on UTF-16 code units, so each emoji travels as two surrogates that the decoder
// must join into one four-byte UTF-8 character.
constexpr const char* kEmoji = "IaXg3AB7BG4MZA==";
// "元素{i}:{(i * 7919) % 1000}," for i from 0 to 399, long enough for the code width to grow
// several times; broken into lines as boards store it.
constexpr const char* kLong =
    "sKKgJfAMBcYDSgjBAnHRsQCYIA4DMW04QDsArEWgCwQBsR1aJEJiJa1TcFaREFOOaLBBwl0aRBHRE4aOJBQx4COaniZ0+eIUQVy8\n"
    "Klmr14jIllbx2RMF3g9q6AfCEkKY+BIrUZodJDyKGAjoiKoY6nCaGIRwOHoYVCTGGIyIpGjo7Fg6GTxYsRlCRDjuGBLUJD4gOJBk\n"
    "gTgIFNkEmBRgUfzCUgRU6F4EjHAVBFm21TxO1UKI6KU4ElgUVW3E1IFLNERhbkyIUXwc8RRUfMkUjCIWIF6SRGO6ECiTTY9wpRQS\n"
    "DQyQLIGV2NQwqJiFgoiRCNZ4q4aJkGIxXFckrxqGMyMJcAwhDVSsxJOgqmtHm02AhmGxMGkotRCNl4ijsEM2KYRGx2BUxrQmMU2E\n"
    "IPqVAbw4FVrMIatxgh9uJghlFith4ncaNxUugrnRsMduDw6JMzDQsKUtjQwFUsLU/IJGvNBJgRFFcLd4otHohkuZXldDMIxlgeCx\n"
    "JqD5aVssRkOJINJAsgYWEZkwmuJCF54jp0ckWMIwFdXXixmkiZM9jDxBI9lU5D8wIE5Ah8mE5JhilE5IQKvE5Ik6LIs7wWN32Esx\n"
    "nIJvxu0JVaUVI9pLI5Ehq0KkLOKRpZzTdLOqHRkkLGNRzLO2TZZzxRJMhby3LPPt5ZH5JGa78pQnfpZE74Q4neqCwd6r5VcbxWDk\n"
    "ajagUahCNSk4hEwlSyDUvDWPBCB4PWJSZs2nSzO2OBUJwO4iDQgE4OwexDnE87nng2CzPBEh3OWKxGNWGxkPWOwfM2BxLO2xyiju\n"
    "5ySCQgE3HAdyyA8iDni8bwSaWXwmJA5jVv8dD1sC+7NuCxrttCog7sJvDnLISIkUOaIaOeJDjmAk64m85aEsSlgICw9YOPKzbUqG\n"
    "7b0tIO4VDQLKWOwwlDpyujnvuwgzLIAoNOWIqONW0hEvWRCYPushyns7aKogYA7qQNGAeqdxDkQ9jUtlLgGtlEgkCashmrwFrOCh\n"
    "1rOOo1nNTElXNT+O7unAgFelJQ6+tg4LNUUGXNeUYYeJA3jVtGoj1nGxzNlJwi0LIqYaDuGZ+IBOZvEO+Z8Pt0wOPtCz5BkVbYFW\n"
    "j0INIYR+JleCPYQwnxH4Jxdr4PbzFcfjsA0Yx+DwjiTH4QgjaUfj0VU+I/AVGSLgVH1vDRUT4hCG6+JwNBGJj8IHsToXHsTPBuHD\n"
    "kTekjKCSLevj3pEgSzK5H2zI8+OOEgX7swYSQZP+lVg5kNAgeE9jgeELglOLnhwb4CFxFzDQPh96HwxknRvP9uHIgbqTDOrWSLAb\n"
    "eRgHD1EZUj8w0EsGQrEkXMbLoH07PM+MHA0/18Y4yR9IMwlu1YUOSVJbvTLJvgfNgCkpBGjUZP8RgfcC1n49pjX/dCbih4ZuFg0i\n"
    "mRQ2ikRw9Zjy2RnEj4hkhI6Fz3hTR9HmVfj3mAv99LeKHgXgmDRi8K4LcTNyvjRSESMCviqMirEXOpZKvgZUgWWbzSvq5AYhW5KY\n"
    "qq5Gymqb6e1Wb7ydWb54TW+C1JRc/kkidRgBqPD1T8Qv9zqhFDu6ZAYMvS4ChpNUgcNAy0CRiGZgqMCocC5tGNwH04y4XxjtTI/1\n"
    "UyRFDhmOQYMcx9AyPmHQcMiyGCRqEEEVQagRheqAGoCBvBhGxEwb6zC7YT3iDUKgcRkg1EYCEK4NR2D4jGDUHgsRJg1BcHMMApYZ\n"
    "zMLnNkeoi4zTsNxhlDosQXZ8JJkkIRI1eCU2qEMXgNMLETEcAQRmfQ5gsyGPQ+8j5mH4iQC+DxFJ3weJpMLaofRiBiw8XudIHjQq\n"
    "yxKKeBWJReTKw8Z8NW1QEJSHqNrSI7D0JyA6FhPhJsdBCMIoYMRJEQRSIotYOR1EHBzGdq4ehKwvD1A2HEdhOwQgdAOPiPhfFYhC\n"
    "MEhHZhNw0hSIeNkORLx8hzCTsUehjUiL1H+EkdhwImgdG0m0Ph0IShCMMmHAY7AhhSLRBiZhdc5i4hmPQwkix6gd1IOwjytAOjeW\n"
    "YHw+klQhGBT4GI8eIgpGcikHI6KKA5gCiFPQkUYpmGpR0OwrehgOhyjMHwxU1ghHFQcGI9UrgpGVWRHIvUeA5hGhYQQFqsx6hv1i\n"
    "Owr+P8pjaH6sw502QhHunyGIr0xQpGTQqHIwMZA5ghg+PQpBSx6jRhKOwuMfQOg7SGHw1MhgCAZjETmGYUj8yLDkUWOgcxaH7hkE\n"
    "AA==\n";

std::string long_text() {
  std::string text;
  // Must reproduce the encoded text byte for byte, including the comma after the last element.
  // Element 0 gives 0, element 1 gives 919 and element 2 gives 838 (15838 % 1000). 7919 shares no
  // factor with 1000, so none of the 400 values repeats and the encoder keeps meeting new
  // sequences.
  for (int element_idx = 0; element_idx < 400; ++element_idx)
    text += "元素" + std::to_string(element_idx) + ":" + std::to_string((element_idx * 7919) % 1000) + ",";
  return text;
}

TEST(LzString, DecodesWhatTheBoardEncoderWrote) {
  EXPECT_EQ(decompress_from_base64(kChinese), "画板：附件/示意图.png");
  EXPECT_EQ(decompress_from_base64(kEmoji), "a😀b😀c");
  // This fixture has a line break after each row, so it also proves that the decoder skips them.
  EXPECT_EQ(decompress_from_base64(kLong), long_text());
  EXPECT_EQ(decompress_from_base64(""), "");
}

TEST(LzString, RefusesBrokenInput) {
  std::string cut(kLong);
  // Half the text loses the end-of-stream mark, though what remains could still decode to a
  // believable beginning. The decoder must report failure and not hand back that partial text.
  cut.resize(cut.size() / 2);
  EXPECT_EQ(decompress_from_base64(cut), std::nullopt);
  // The at sign is outside the Base64 alphabet.
  EXPECT_EQ(decompress_from_base64("@@@@"), std::nullopt);
}

}  // namespace
}  // namespace tolvaren::assets
