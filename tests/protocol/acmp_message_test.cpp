/*
 * Checks the 44-byte ACMP payload in both directions, the textual description of a message and the
 * errors made from status codes. Payloads are read from hex text, written back and compared byte
 * by byte, so a misplaced field shows up.
 */
#include "kelvane/protocol/acmp_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace kelvane {
namespace {

Bytes payloadOf(const AVB17221ACMPMessage& message) {
  std::array<std::uint8_t, 44> payload;
  // Any byte that setPayload leaves unwritten stays 0xEE and fails the comparison.
  payload.fill(0xEE);
  message.setPayload(payload);
  return toBytes(payload);
}

// The payload must hold at least 44 bytes, as first<44> does not shorten itself.
AVB17221ACMPMessage fromPayload(const Bytes& payload) { return AVB17221ACMPMessage(ByteView(payload).first<44>()); }

TEST(ACMPMessage, PayloadCarriesEveryFieldInItsPlace) {
  const std::string fields =
      "1112131415161718 2122232425262728 3132333435363738 4142 5152 91e0f000fe01 0003 6162 0009 0002";
  // The last two bytes are ignored on reading and written as zeros.
  auto message = fromPayload(test::hex(fields + " ffff"));
  EXPECT_EQ(payloadOf(message), test::hex(fields + " 0000"));
  EXPECT_EQ(message.flags(), ACMPFlags::ClassB | ACMPFlags::StreamingWait);

  // The source address is no part of what copy takes over, so the description ends with a null
  // one.
  message.setSourceMAC(AVBMACAddress::fromInteger(1));
  EXPECT_THAT(message.copy().description(),
              testing::EndsWith("): messageType: 0 status: 0 streamID: 0x0000000000000000 controllerEntityID: "
                                "0x1112131415161718 talkerEntityID: 0x2122232425262728 talkerUniqueID: 0x4142 "
                                "listenerEntityID: 0x3132333435363738 listenerUniqueID: 0x5152 destinationMAC: "
                                "91:e0:f0:00:fe:01 connectionCount: 3 sequenceID: 0x6162 flags: 0x0009 vlanID: 2 "
                                "sourceMAC: (null)>"));
}

TEST(ACMPMessage, NoDestinationTravelsAsZerosAndArrivesAsAnAddress) {
  EXPECT_EQ(payloadOf({}), Bytes(44));
  // Zeros are read as a present, all-zero address, so a missing destination does not survive the
  // round trip.
  EXPECT_EQ(fromPayload(Bytes(44)).destinationMAC(), AVBMACAddress());
}

TEST(ACMPMessage, OnlyStatusesWithATextAreErrors) {
  for (int status = 0; status < 40; ++status) {
    const auto error = AVB17221ACMPMessage::errorForStatusCode(static_cast<ACMPStatus>(status));
    // Status 0, 15 and those from 18 up give no error, except 31, whose code is 0x101F.
    const bool named = (status >= 1 && status <= 17 && status != 15) || status == 31;
    EXPECT_EQ(error ? error->code() : 0, named ? 0x1000 + status : 0);
  }
  EXPECT_EQ(AVB17221ACMPMessage::errorForStatusCode(ACMPStatus::StateUnavailable)->localizedDescription(),
            "Connection state is unvailable from the entity.");
}

}  // namespace
}  // namespace kelvane
