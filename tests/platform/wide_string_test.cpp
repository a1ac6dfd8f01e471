#include "platform/wide_string.h"

#include <gtest/gtest.h>

namespace {

TEST(WideStringTest, RoundTripsEveryPlane) {
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC";  // a, e-acute, euro, clapper board
  const std::u16string wide = Utf8ToWide(utf8);
  EXPECT_EQ(wide, (std::u16string{u'a', 0x00E9, 0x20AC, 0xD83C, 0xDFAC}));
  EXPECT_EQ(WideToUtf8(wide.c_str()), utf8);
  EXPECT_EQ(lstrlenW(wide.c_str()), 5);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(WideStringTest, MalformedInputBecomesReplacementCharacters) {
  const char16_t lone[] = {0xD800, u'x', 0};
  EXPECT_EQ(WideToUtf8(lone), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf8ToWide("\xC3"), std::u16string{0xFFFD});
  EXPECT_EQ(Utf8ToWide("\xFF" "a"), (std::u16string{0xFFFD, u'a'}));
}

}  // namespace
