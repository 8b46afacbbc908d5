#include "Runtime/SysExcept.h"
#include "Runtime/SysFormat.h"
#include "Runtime/SysString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FormatCase {
  const char16_t* Fmt;
  std::vector<TVarRec> Args;
  const char16_t* Expected;
};

void CheckCases(const std::vector<FormatCase>& Cases) {
  for (size_t i = 0; i < Cases.size(); ++i) {
    const auto& C = Cases[i];
    EXPECT_EQ(ToUtf8(Format(C.Fmt, C.Args)), ToUtf8(C.Expected)) << "case " << i << ": " << ToUtf8(C.Fmt);
  }
}

}  // namespace

TEST(Format, Integers) {
  const int32_t TopBit = int32_t(0x8A1B2C3Du);
  CheckCases({
      {u"%8.8X", {0x0A1B2C3D}, u"0A1B2C3D"},
      {u"%s_%d", {u"0A1B2C3D", 0x0A1B2C3D}, u"0A1B2C3D_169552957"},
      {u"%8.8X_%d", {TopBit, TopBit}, u"8A1B2C3D_-1977930691"},  // top bit set: a minus sign
      {u"%x", {255}, u"FF"},
      {u"%x", {-1}, u"FFFFFFFF"},                   // a 32-bit value prints its own 32 bits
      {u"%x", {int64_t(-1)}, u"FFFFFFFFFFFFFFFF"},
      {u"%u", {-1}, u"4294967295"},
      {u"%d", {uint32_t(4000000000u)}, u"4000000000"},
      {u"%d", {int64_t(-9223372036854775807LL - 1)}, u"-9223372036854775808"},
      {u"%5d|%-5d|", {42, 42}, u"   42|42   |"},
      {u"%.5d", {-42}, u"-00042"},
      {u"%8.3d", {7}, u"     007"},
      {u"%02d", {5}, u" 5"},  // a width pads with blanks; zeros come from the precision
      {u"%*d", {6, 1}, u"     1"},
      {u"%.*d", {3, 1}, u"001"},
      {u"100%%", {}, u"100%"},
  });
}

TEST(Format, StringsCharsIndexesAndPointers) {
  String Owned = u"owned";
  CheckCases({
      {u"%s and %s", {u"literal", Owned}, u"literal and owned"},
      {u"[%6s][%-6s]", {u"ab", u"ab"}, u"[    ab][ab    ]"},
      {u"%.3s", {u"abcdef"}, u"abc"},
      {u"%s%s", {u'x', char16_t(0x4E2D)}, u"x\u4E2D"},
      {u"%1:s %0:s %s", {u"a", u"b"}, u"b a b"},  // an index moves the argument position
      {u"%p", {static_cast<const void*>(nullptr)}, sizeof(void*) == 8 ? u"0000000000000000" : u"00000000"},
  });
}

TEST(Format, Floats) {
  CheckCases({
      {u"%f", {1.0}, u"1.00"},
      {u"%.f", {2.5}, u"2.50"},  // a point without digits keeps the default two decimals
      {u"%.3f", {3.14159}, u"3.142"},
      {u"%.*f", {1, 2.25}, u"2.3"},
      {u"%.0f", {2.5}, u"3"},            // half away from zero on the decimal digits
      {u"%.2f", {0.125}, u"0.13"},
      {u"%.2f", {-0.001}, u"0.00"},      // no minus sign on a zero result
      {u"%.2f", {-1.005}, u"-1.00"},     // 1.005 is 1.00499999999999989... in binary
      {u"%f", {5}, u"5.00"},             // an integer argument is accepted
      {u"%.1f", {999.96}, u"1000.0"},
      {u"%10.2f|", {-3.14159}, u"     -3.14|"},
      {u"%n", {1234567.891}, u"1,234,567.89"},
      {u"%.0n", {-999.5}, u"-1,000"},
      {u"%e", {1234.5}, u"1.23450000000000E+003"},
      {u"%.3e", {-0.000123456}, u"-1.23E-004"},
      {u"%e", {0.0}, u"0.00000000000000E+000"},
      {u"%g", {0.1}, u"0.1"},
      {u"%g", {0.1 + 0.2}, u"0.3"},  // 15 significant digits by default
      {u"%g", {1e20}, u"1E20"},
      {u"%g", {1.5e-7}, u"1.5E-7"},
      {u"%g", {0.00001}, u"0.00001"},
      {u"%g", {123456789012345.0}, u"123456789012345"},
      {u"%g", {1234567890123456.0}, u"1.23456789012346E15"},
      {u"%.3g", {2.0 / 3.0}, u"0.667"},
      {u"%g", {-0.0}, u"0"},
      {u"%f", {1e20}, u"1E20"},  // more integer digits than an extended value carries
  });
  const double Inf = std::numeric_limits<double>::infinity();
  CheckCases({{u"%f %g %e", {std::nan(""), Inf, -Inf}, u"NAN INF -INF"}});
}

TEST(Format, DecimalSeparatorComesFromTheSetting) {
  TFormatSettings Saved = FormatSettings;
  FormatSettings.DecimalSeparator = u',';
  FormatSettings.ThousandSeparator = u'.';
  EXPECT_EQ(Format(u"%.2f %g %n", {1.5, 0.25, 1234.5}), u"1,50 0,25 1.234,50");
  EXPECT_EQ(FloatToStr(-12.75), u"-12,75");
  FormatSettings = Saved;
  EXPECT_EQ(FloatToStr(-12.75), u"-12.75");
}

TEST(Format, BadFormatsAndMissingArgumentsRaise) {
  struct BadCase {
    const char16_t* Fmt;
    std::vector<TVarRec> Args;
  };
  const std::vector<BadCase> Cases = {
      {u"%d", {}},                 // missing
      {u"%s %s", {u"one"}},        // missing second
      {u"%2:s", {u"a", u"b"}},     // index past the end
      {u"%d", {u"text"}},          // wrong kind
      {u"%s", {5}},
      {u"%x", {1.5}},
      {u"%q", {1}},                // unknown type
      {u"%", {1}},                 // cut short
      {u"%5", {1}},
      {u"%*d", {u"w", 1}},         // width argument not an integer
      {u"%999999d", {1}},          // absurd width
      {u"%p", {1}},
  };
  for (size_t i = 0; i < Cases.size(); ++i)
    EXPECT_THROW(Format(Cases[i].Fmt, Cases[i].Args), EConvertError) << "case " << i;

  try {
    Format(u"%s %d", {u"x"});
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), u"No argument for format '%d'");
  }
}

TEST(FloatToStr, GeneralForm) {
  struct Case {
    long double V;
    const char16_t* Text;
  } Cases[] = {{0, u"0"}, {1, u"1"}, {-2.5L, u"-2.5"}, {1.0L / 3, u"0.333333333333333"},
               {1e15L, u"1E15"}, {123.456L, u"123.456"}, {1e-5L, u"0.00001"}, {1.23e-6L, u"1.23E-6"}};
  for (const auto& C : Cases) EXPECT_EQ(ToUtf8(FloatToStr(C.V)), ToUtf8(C.Text));
  EXPECT_EQ(FloatToStrF(1234.5678L, ffFixed, 15, 1), u"1234.6");
  EXPECT_EQ(FloatToStrF(1234.5678L, ffFixed, 3, 2), u"1.23E3");  // precision too small: scientific
  EXPECT_EQ(FloatToStrF(0.5L, ffExponent, 2, 1), u"5.0E-1");
}
