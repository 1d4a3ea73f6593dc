/*
 * Builds one AECP message of each kind, encodes it and compares the bytes with a layout written in
 * hex, then decodes those bytes and encodes them again. `addressed` gives each kind the same
 * status, IDs and sequence number, so `payload` can put one common prefix before the fields of a
 * kind, and `decode` supplies the header that would arrive with them. The remaining tests check
 * size limits, payloads that are too short, the error text of a status and the description.
 */
#include "kelvane/protocol/aecp_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/localization.h"
#include "kelvane/protocol/internal/aecp_codec.h"
#include "tests/support/hex.h"

namespace kelvane {
namespace {

using test::hex;
using testing::EndsWith;
using testing::StartsWith;

// The bytes of the IDs and the sequence number all differ, so swapped bytes or fields show up in a
// comparison. BadArguments is status 7, the value expected in the headers below.
template <class Message>
Message addressed() {
  Message message;
  message.setStatus(AECPStatus::BadArguments);
  message.setTargetEntityID(0x1112131415161718);
  message.setControllerEntityID(0x2122232425262728);
  message.setSequenceID(0x3132);
  return message;
}

AVB17221AECPAEMMessage aem(Bytes data) {
  auto message = addressed<AVB17221AECPAEMMessage>();
  message.setRawCommandType(0x8004);
  message.setCommandSpecificData(std::move(data));
  return message;
}

AVB17221AECPAddressAccessMessage addressAccess(std::vector<AVB17221AECPAddressAccessTLV> tlvs) {
  auto message = addressed<AVB17221AECPAddressAccessMessage>();
  message.setTlvs(std::move(tlvs));
  return message;
}

AVB17221AECPAVCMessage avc(Bytes data) {
  auto message = addressed<AVB17221AECPAVCMessage>();
  message.setCommandResponse(std::move(data));
  return message;
}

AVB17221AECPVendorMessage vendor(Bytes data) {
  auto message = addressed<AVB17221AECPVendorMessage>();
  // The field on the wire has 48 bits. The extra 0xFFFF on top must vanish in the encoding, yet
  // the description of a local message still shows it.
  message.setProtocolID(0xFFFF'A1A2A3A4A5A6);
  message.setProtocolSpecificData(std::move(data));
  return message;
}

// The first ten bytes are the controller ID and the sequence number. The target ID is not among
// them because it travels in the header, which `decode` fills in.
Bytes payload(const std::string& fields) { return hex("2122232425262728 3132 " + fields); }

std::unique_ptr<AVB17221AECPMessage> decode(std::uint8_t type, const Bytes& bytes) {
  const auto length = static_cast<std::uint16_t>(bytes.size());
  return decodeAECP({0x7B, type, 7, length, 0x1112131415161718, 0x020000000009}, bytes);
}

TEST(AECPMessage, CommandTypeAndFlagsAreViewsOfOneWord) {
  auto message = AVB17221AECPAEMMessage::responseMessage();
  message.setUnsolicited(true);
  // Bit 14 of 0x4018 belongs to the controller request flag, so the setter keeps only 0x18. With
  // the unsolicited flag still set in bit 15, the word becomes 0x8018.
  message.setCommandType(AEMCommandType{0x4018});
  EXPECT_EQ(message.rawCommandType(), 0x8018);
  message.setControllerRequest(true);
  message.setUnsolicited(false);
  EXPECT_EQ(message.rawCommandType(), 0x4018);
  EXPECT_EQ(message.commandType(), AEMCommandType::SetControl);
}

TEST(AECPMessage, EachKindTravelsInItsLayout) {
  struct Case {
    std::shared_ptr<AVB17221AECPMessage> message;
    std::uint8_t responseType;
    const char* fields;
    // An empty string leaves only the source address to be checked.
    const char* described;  // After reception.
  };
  // Mode 0x12 is cut to four bits, giving 2000 for mode 2 and length 0, while mode 1 with 0x102
  // bytes gives 1102. Vendor payloads are filled with zeros up to 38 bytes: 10 + 6 + 10 leaves 12
  // to add, whereas 10 + 6 + 23 is already 39.
  const Case cases[] = {
      {aem({}).copy(), 1, "8004", "commandType:0x8004 commandSpecificData:(null)"},
      {aem({1, 2}).copy(), 1, "8004 0102", ""},
      {addressAccess({{AddressAccessMode{0x12}, 0xA0, {}}, {AddressAccessMode::Write, 0xB0, Bytes(0x102, 7)}}).copy(),
       3, "0002 2000 00000000000000a0 1102 00000000000000b0 07*258", ""},
      {avc({9, 8, 7}).copy(), 5, "0003 090807", ""},
      {avc({}).copy(), 5, "0000", "commandResponse: (null)"},
      {vendor(Bytes(10, 5)).copy(), 7, "a1a2a3a4a5a6 05*10 00*12", ""},
      {vendor(Bytes(23, 5)).copy(), 7, "a1a2a3a4a5a6 05*23", ""},
  };
  for (const auto& [message, responseType, fields, described] : cases) {
    SCOPED_TRACE(fields);
    const Bytes expected = payload(fields);
    const AVB1722ControlFrameInfo info{0x7B, responseType, 7, static_cast<std::uint16_t>(expected.size()),
                                       0x1112131415161718};
    const auto frame = encodeAECP(*message, true).value();
    EXPECT_EQ(frame.info, info);
    EXPECT_EQ(frame.payload, expected);
    // Each response type is one above its command type, and the flag picks which of the two is
    // sent.
    EXPECT_EQ(encodeAECP(*message, false)->info.messageType, responseType - 1);

    const auto received = decode(responseType, expected);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->messageType(), AECPMessageType{responseType});
    // Zeros added to a vendor message come back as part of its data, so the second encoding has
    // its 38 bytes already and adds none.
    EXPECT_EQ(encodeAECP(*received, true)->info, info);
    EXPECT_EQ(encodeAECP(*received, true)->payload, expected);
    EXPECT_THAT(received->description(), EndsWith(std::string(described) + " sourceMAC:02:00:00:00:00:09>"));
  }
  // The message carries status 7, but a command goes out with 0.
  EXPECT_EQ(encodeAECP(vendor({}), false)->info.status, 0);
}

TEST(AECPMessage, WhatCannotTravelIsRefused) {
  // 10 + 2 + 1476 bytes is exactly the limit of 1488.
  EXPECT_EQ(encodeAECP(aem(Bytes(1476)), false)->payload.size(), 1488);
  // Two rows would look valid if their size were cut to 16 bits: 0x10000 data bytes plus 12 would
  // become 12, and 0x10001 would become 1. The TLV of 4096 bytes overflows its 12-bit length, and
  // 148 empty TLVs take 10 + 2 + 148 * 10 = 1492 bytes.
  const std::shared_ptr<AVB17221AECPMessage> messages[] = {
      aem(Bytes(1477)).copy(),
      aem(Bytes(0x10000)).copy(),
      avc(Bytes(0x10001)).copy(),
      vendor(Bytes(1473)).copy(),
      addressAccess({}).copy(),
      addressAccess({{AddressAccessMode::Write, 0, Bytes(4096)}}).copy(),
      addressAccess(std::vector<AVB17221AECPAddressAccessTLV>(148)).copy(),
      std::make_shared<AVB17221AECPMessage>(),
  };
  for (const auto& message : messages) {
    const auto frame = encodeAECP(*message, false);
    EXPECT_TRUE(!frame && frame.error().is(KSReturn::BadArgument)) << &message - messages;
  }
}

TEST(AECPMessage, FieldsThatOverrunThePayloadDropTheFrame) {
  // The rows up to type 7 end before their fields do; the second TLV of the third row, for
  // instance, has 9 of its 10 leading bytes. Types 8 and 15 have bytes enough, but no kind of
  // message to become.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {1, "00"},
      {3, "ffff"},
      {3, "0002 0000 00*8 0000 00*7"},
      {3, "0001 0004 00*8 010203"},
      {5, "0004 010203"},
      {7, "a1a2a3a4a5"},
      {8, "00*30"},
      {15, "00*30"},
  };
  for (const auto& [type, fields] : cases) EXPECT_FALSE(decode(type, payload(fields))) << fields;
  // The twelve bytes that an AEM message needs are present, but the header declares only 11.
  EXPECT_FALSE(decodeAECP({.messageType = 1, .controlDataLength = 11}, payload("0000")));
  // A length of 1 takes the first byte, and the one after it is ignored.
  EXPECT_EQ(decode(5, payload("0001 0102"))->as<AVB17221AECPAVCMessage>()->commandResponse(), Bytes{1});
  EXPECT_EQ(decode(7, payload("a1a2a3a4a5a6"))->as<AVB17221AECPVendorMessage>()->protocolID(), 0xA1A2A3A4A5A6);
}

TEST(AECPMessage, AStatusMeansWhatItsKindSays) {
  const auto text = [](AVB17221AECPMessage&& message, std::uint8_t status) -> std::string {
    message.setStatus(AECPStatus{status});
    const auto error = message.errorForStatusCode();
    if (!error) return "none";
    EXPECT_EQ(error->domain(), AVBErrorDomain);
    EXPECT_EQ(error->code(), status);
    return error->localizedDescription();
  };
  EXPECT_EQ(text(aem({}), 0), "none");
  // Status 9 is no error for AEM, while address access does not recognize it.
  EXPECT_EQ(text(aem({}), 9), "none");
  EXPECT_EQ(text(aem({}), 1), "The Controller sent a command that the entity does not implement.");
  EXPECT_EQ(text(aem({}), 2), "The Controller sent a command addressed to a descriptor that does not exist.");
  EXPECT_EQ(text(aem({}), 13), "Unrecognized status code.");
  EXPECT_EQ(text(addressAccess({}), 2), "The Controller sent a command with an address that is too low.");
  EXPECT_EQ(text(addressAccess({}), 9), "Unrecognized status code.");
  // The translations would outlast this test, so the last line empties the table again for tests
  // that expect the English text.
  setTranslations(StringTable::Application, {{"Unrecognized status code.", "Unbekannter Status."}});
  EXPECT_EQ(text(avc({}), 2), "Unbekannter Status.");
  setTranslations(StringTable::Application, {});
}

TEST(AECPMessage, DescriptionNamesTheKindAndEveryField) {
  const std::string text = vendor({}).description();
  // The address after the class name changes from run to run, so the text is matched on either
  // side of it. A message that was not received has no source, hence the empty `sourceMAC:`.
  EXPECT_THAT(text, StartsWith("<AVB17221AECPVendorMessage (0x"));
  EXPECT_THAT(text, EndsWith("): messageType:0x00 status:0x07 targetEntityID:0x1112131415161718 "
                             "controllerEntityID:0x2122232425262728 sequenceID:0x3132 "
                             "protocolID:0xffffa1a2a3a4a5a6 protocolSpecificData: (null) sourceMAC:>"));
}

}  // namespace
}  // namespace kelvane
