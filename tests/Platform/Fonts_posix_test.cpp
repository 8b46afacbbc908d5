/*
 * Checks how FindFontFile turns a face name into a font file path on POSIX. Names match regardless
 * of letter case. Tahoma and unknown faces give DejaVuSans.ttf. When QUENDRICK_FONT_FILE is set,
 * its value is the answer for every face.
 */
#include "Platform/Fonts.h"

#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

bool EndsWith(const String& S, const String& Tail) {
  return S.size() >= Tail.size() && S.compare(S.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// The variable is restored whatever a test does with it.
class FontsPosix : public ::testing::Test {
protected:
  void SetUp() override {
    // Saves any outside value, then clears the variable, so the face lookups in a test are not
    // overridden by it.
    if (const char* v = std::getenv("QUENDRICK_FONT_FILE")) Saved = v, HadValue = true;
    unsetenv("QUENDRICK_FONT_FILE");
  }
  void TearDown() override {
    if (HadValue)
      setenv("QUENDRICK_FONT_FILE", Saved.c_str(), 1);
    else
      unsetenv("QUENDRICK_FONT_FILE");
  }
  std::string Saved;
  bool HadValue = false;
};

TEST_F(FontsPosix, FacesAndTheStandIn) {
  EXPECT_TRUE(EndsWith(FindFontFile(u"Tahoma"), u"/DejaVuSans.ttf"));
  EXPECT_TRUE(EndsWith(FindFontFile(u"dejavu sans MONO"), u"/DejaVuSansMono.ttf"));
  EXPECT_TRUE(EndsWith(FindFontFile(u"No Such Face"), u"/DejaVuSans.ttf"));
}

TEST_F(FontsPosix, TheVariableNamesOneFileForEveryFace) {
  setenv("QUENDRICK_FONT_FILE", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 1);
  EXPECT_EQ(FindFontFile(u"Tahoma"), u"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  setenv("QUENDRICK_FONT_FILE", "/no/such/font.ttf", 1);
  // A variable naming a missing file yields an empty result rather than any other font.
  EXPECT_EQ(FindFontFile(u"Tahoma"), u"");  // a missing file is not replaced by another
}

}  // namespace
