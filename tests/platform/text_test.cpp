/*
 * Checks the text helpers: formatting, class names, number scanning, Base64, UTF-8 validation and
 * fixed-width fields. Most tests loop over a table of inputs and expected results and print the
 * input on failure, so a new case is usually one more row. Binary data is written as hex text,
 * where spaces are ignored and "ff*4" stands for four bytes of ff.
 */
#include "kelvane/platform/text.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace kelvane {
namespace {

using test::hex;

struct Plain {};
template <class T>
struct Wrapper {};

TEST(Text, FormatsAnyLengthEvenFromItsOwnContents) {
  for (const std::size_t size : {0U, 255U, 256U, 5000U}) {
    std::string text(size, 'x');
    // The argument points into the string being extended, so it must be read before that string is
    // reallocated or overwritten.
    appendFormat(text, "%s", text.c_str());
    EXPECT_EQ(text, std::string(2 * size, 'x'));
  }
  EXPECT_EQ(formatted("%s %s %.1f", orNull(std::nullopt), orNull("here"), 1.5), "(null) here 1.5");
}

TEST(Text, ClassNamesLoseTheirNamespaces) {
  EXPECT_EQ(className(typeid(ByteReader)), "ByteReader");
  EXPECT_EQ(className(typeid(Plain)), "Plain");
  // The outermost name alone is shortened; template arguments keep their namespace.
  EXPECT_EQ(className(typeid(Wrapper<ByteReader>)), "Wrapper<kelvane::ByteReader>");
}

TEST(Text, ScansHexadecimalNumbers) {
  // Scanning stops at the first character that does not fit, so "0xg" gives the 0 before the x.
  // The last number is 2^64, one too many for 64 bits, and is clamped, while leading zeros never
  // count as overflow.
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"fF", 0xFF},       {" \n0X1a rest", 0x1A}, {"0xg", 0},           {"000000000000000001", 1},
      {"", std::nullopt}, {"g", std::nullopt},    {"-1", std::nullopt}, {"10000000000000000", 0xFFFFFFFFFFFFFFFF},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(scanHex64(text), expected) << text;
  // Dropping the high bits would give 1 here.
  EXPECT_EQ(scanHex32("100000001"), 0xFFFFFFFF);
  EXPECT_EQ(scanHex32(" "), std::nullopt);
}

TEST(Text, ScansDecimalIntegers) {
  using Limits = std::numeric_limits<std::int64_t>;
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {" +12.5", 12},
      {"-7", -7},
      {"9223372036854775808", Limits::max()},
      {"-9223372036854775808", Limits::min()},
      {"-99999999999999999999", Limits::min()},
      {"+-1", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(scanInteger(text), expected) << text;
}

TEST(Text, ScansFloatingPointNumbers) {
  // Values beyond the range become the nearest finite double, never infinity.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {" +1.5e2 dB", 150}, {"-.25", -0.25},
      {"1,5", 1},          {"-1e999", std::numeric_limits<double>::lowest()},
      {"1e-999", 0},       {"nan", std::nullopt},
      {".", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(scanDouble(text), expected) << text;
}

TEST(Text, Base64GoesBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"66", "Zg=="}, {"666f", "Zm8="}, {"666f6f", "Zm9v"}, {"fbffbf00", "+/+/AA=="}};
  for (const auto& [data, text] : cases) {
    EXPECT_EQ(encodeBase64(hex(data)), text);
    EXPECT_EQ(decodeBase64(text), hex(data));
  }
  // Characters outside the alphabet are skipped even within the padding, which leaves "Zm9vZg==".
  EXPECT_EQ(decodeBase64(" Zm9v\r\n*Zg =\t="), hex("666f6f66"));
  for (const char* text : {"Zg", "Zg=", "Z===", "====", "Zg=v", "Zg==Zg==", "Zm9*"}) {
    EXPECT_EQ(decodeBase64(text), std::nullopt) << text;
  }
}

TEST(Text, AcceptsOnlyWellFormedUTF8) {
  // These lie on the edges of the allowed ranges: ed9fbf and ee8080 enclose the surrogates, and
  // f48fbfbf is U+10FFFF.
  for (const char* valid : {"", "00 7f", "c280", "e0a080", "ed9fbf", "ee8080", "f0908080", "f48fbfbf"}) {
    EXPECT_TRUE(isValidUTF8(textOf(hex(valid)))) << valid;
  }
  // Stray, cut short, overlong, surrogates and beyond the last code point.
  for (const char* invalid :
       {"80", "ff", "41 e282", "c241", "c1bf", "e09fbf", "f08fbfbf", "eda080", "edbfbf", "f4908080", "f888808080"}) {
    EXPECT_FALSE(isValidUTF8(textOf(hex(invalid)))) << invalid;
  }
}

TEST(Text, FieldsAreCutBetweenCharactersAndPadded) {
  // The euro sign takes three bytes. After "a" it just fills the field, after "ab" it would need a
  // fifth byte and is dropped whole. A full field has no closing zero.
  const std::pair<const char*, const char*> cases[] = {
      {"a", "61000000"}, {"a€", "61e282ac"}, {"ab€", "61620000"}, {"abcde", "61626364"}};
  for (const auto& [text, expected] : cases) {
    Bytes field = hex("ff*4");
    ByteWriter writer(field);
    writeTextField(writer, text, 4);
    EXPECT_TRUE(writer.ok());
    EXPECT_EQ(field, hex(expected)) << text;
  }

  // The "a" alone would fit, but the field needs four bytes, so nothing at all is written.
  Bytes tooSmall = hex("ff*3");
  ByteWriter writer(tooSmall);
  writeTextField(writer, "a", 4);
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(tooSmall, hex("ff*3"));
}

TEST(Text, FieldsEndAtTheFirstZeroOrTheirEnd) {
  EXPECT_EQ(textFromField(hex("61 00 ff")), "a");
  EXPECT_EQ(textFromField(hex("61 62")), "ab");
  EXPECT_EQ(textFromField(hex("61 e2 82 00")), std::nullopt);
}

}  // namespace
}  // namespace kelvane
