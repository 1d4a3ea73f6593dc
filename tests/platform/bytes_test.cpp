/*
 * Checks big-endian reading and writing against one shared byte string, then what happens when
 * data runs out. Reader and writer both remember a failure, so a caller can chain calls and ask
 * ok() once at the end.
 */
#include "kelvane/platform/bytes.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace kelvane {
namespace {

using test::hex;

enum class Colour : std::uint16_t { Red = 0x0A0B };

constexpr std::string_view kEveryKind = "01 0203 04050607 08090a0b0c0d f1f2f3f4f5f6f7f8 fffe 3fc00000 0a0b aabb 0000";

TEST(Bytes, ReadsBigEndianValues) {
  const Bytes data = hex(kEveryKind);
  ByteReader reader(data);
  EXPECT_EQ(reader.u8(), 0x01);
  EXPECT_EQ(reader.u16(), 0x0203);
  EXPECT_EQ(reader.u32(), 0x04050607U);
  EXPECT_EQ(reader.u48(), 0x08090A0B0C0DU);
  EXPECT_EQ(reader.u64(), 0xF1F2F3F4F5F6F7F8U);
  EXPECT_EQ(reader.read<std::int16_t>(), -2);
  EXPECT_EQ(reader.read<float>(), 1.5F);
  EXPECT_EQ(reader.read<Colour>(), Colour::Red);
  EXPECT_EQ(toBytes(reader.rest()), hex("aabb 0000"));
  EXPECT_TRUE(reader.ok());
}

TEST(Bytes, WritesBigEndianValues) {
  Bytes data = hex("55*40");
  ByteWriter writer(data);
  // u48 drops the top 16 bits: the leading FFFF of its argument does not appear in the output.
  writer.u8(0x01).u16(0x0203).u32(0x04050607).u48(0xFFFF08090A0B0C0D).u64(0xF1F2F3F4F5F6F7F8);
  writer.write(std::int16_t{-2}).write(1.5F).write(Colour::Red).bytes(hex("aabb")).zeros(2);
  EXPECT_TRUE(writer.ok());
  EXPECT_EQ(toBytes(writer.written()), hex(kEveryKind));
}

TEST(Bytes, ReaderStaysFailedAfterAnyOverrun) {
  const Bytes data = hex("01 02 03");
  void (*const overruns[])(ByteReader&) = {
      [](ByteReader& reader) { EXPECT_EQ(reader.u32(), 0U); },
      [](ByteReader& reader) { EXPECT_TRUE(reader.bytes(3).empty()); },
      [](ByteReader& reader) { reader.skip(SIZE_MAX); },
      [](ByteReader& reader) { reader.seek(4); },
  };
  for (const auto overrun : overruns) {
    ByteReader reader(data);
    // One byte is consumed first, so bytes(3) overruns by one and skip(SIZE_MAX) would wrap around
    // to position 0 if simply added.
    reader.skip(1);
    overrun(reader);
    // Position 0 is valid, but seeking there does not revive the reader.
    reader.seek(0);
    EXPECT_EQ(reader.u8(), 0);
    EXPECT_EQ(reader.remaining(), 0U);
    EXPECT_FALSE(reader.ok());
  }
}

TEST(Bytes, WriterChangesNothingOnceAWriteHasNotFitted) {
  Bytes data = hex("55*3");
  ByteWriter writer(data);
  // u8(3) would fit in the two bytes left, but is ignored after the failed u32.
  writer.u8(1).u32(2).u8(3).bytes(hex("04")).zeros(1);
  EXPECT_FALSE(writer.ok());
  EXPECT_EQ(data, hex("01 55 55"));
}

TEST(Bytes, CountsThatWouldOverflowDoNotFit) {
  const Bytes data = hex("00*8");
  const ByteReader reader(data);
  EXPECT_TRUE(reader.fits(2, 4));
  EXPECT_FALSE(reader.fits(3, 3));
  // The product wraps to 2 in std::size_t, which would seem to fit in eight bytes.
  EXPECT_FALSE(reader.fits(SIZE_MAX / 2 + 2, 2));
}

}  // namespace
}  // namespace kelvane
