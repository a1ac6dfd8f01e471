// The example hosts' path conversion, from UTF-8 as a command line gives it.
#include "examples/common/utf16_path.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf16PathTest, EveryUtf8SequenceBecomesItsCodePoint) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"/tmp/movie.avi", u"/tmp/movie.avi"},
      {"/tmp/f\xC3\xAFlm \xC3\xA9t\xC3\xA9.avi", u"/tmp/f\u00EFlm \u00E9t\u00E9.avi"},  // two bytes
      {"\xE2\x82\xAC\xE6\x98\xA0\xE7\x94\xBB", u"\u20AC\u6620\u753B"},                      // three bytes
      {"\xF0\x9F\x8E\xAC.avi", u"\U0001F3AC.avi"},                                              // surrogates
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf16(c.utf8), c.utf16) << c.utf8;
}

// Nothing past the end is read (checked under the address sanitizer).
TEST(Utf16PathTest, ASequenceCutShortEndsWithWhatItHas) {
  EXPECT_EQ(ToUtf16("a\xC3"), u"a\u0003");
  EXPECT_EQ(ToUtf16("a\xE2\x82"), u"a\u0082");
}

}  // namespace
