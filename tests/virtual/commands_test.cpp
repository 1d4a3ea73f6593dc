/*
 * Puts AECP commands to a published virtual entity and compares each answer's status and payload,
 * both written as hex text, with what is expected. Most tests hand a table of cases to one helper,
 * which sends them in turn to the same entity, so a row may depend on what earlier rows changed.
 * Where a Device is published, the calls its hooks recorded are compared as well, which tells a
 * refusal made before the hook from one made after it. Slow hooks, full backlogs and answers near
 * the size limit are driven through a clock that the tests advance themselves.
 */
#include <map>

#include "kelvane/model/controls/control.h"
#include "kelvane/model/core/memory_object.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/platform/text.h"
#include "tests/virtual/entity_fixture.h"

namespace kelvane::test {
namespace {

// Stands for an answer that repeats the command's payload. The helper below replaces it with the
// payload, so an expected empty answer has to be written as "" and not left out.
constexpr const char* kEcho = nullptr;

// Payloads are hex text in which a star repeats the byte before it: "47 00*63" is the byte 47 and
// 63 zero bytes, 64 in all.
struct Case {
  std::uint16_t type;
  const char* payload;
  int status;
  const char* answer = kEcho;
  // Null demands that no hook was called, provided that a device is passed to the check.
  const char* call = nullptr;  // Of a `Device`'s hook.
};

class Commands : public EntityTest {
 protected:
  // Sends the cases in order to one entity without resetting it between them. With a device, the
  // recorded calls are taken after each command, so a call left over from one case cannot satisfy
  // the next.
  void check(const std::vector<Case>& cases, Device* device = nullptr, std::uint64_t controller = kA) {
    for (const Case& c : cases) {
      SCOPED_TRACE(formatted("command %#x with %s", c.type, c.payload));
      EXPECT_EQ(ask(controller, c.type, c.payload), Answer(c.status, c.answer ? c.answer : c.payload));
      if (device) {
        // The matcher takes a pointer and a count. With a null call the count is 0, so the list
        // must be empty and the null pointer is not compared as a string.
        EXPECT_THAT(device->calls.take(), testing::ElementsAreArray(&c.call, c.call ? 1 : 0));
      }
    }
  }

  // An address-access command; the result is the status and the TLVs with their count.
  Answer access(std::string_view tlvs) {
    sendAECP(kA, 2, 3, hex(tlvs));
    const auto responses = frames(0xFB);
    // An answer has message type 3, one more than the command's 2. The -1 cannot be mistaken for a
    // real status, which is a five-bit number from 0 to 31.
    if (responses.size() != 1 || responses[0][1] != 3) return {-1, ""};
    Answer answer(responses[0][2] >> 3, "");
    // The TLV count begins at byte 22, after 4 bytes of header, two entity IDs of 8 bytes and a
    // sequence ID of 2.
    answer.payload = toBytes(ByteView(responses[0]).subspan(22));
    return answer;
  }
};

// What the base class makes of a well-formed command of each type, in an order in which none disturbs the next.
std::vector<Case> everyCommand() {
  // Order matters where a row reads what another wrote: 0x08 sets the format ending in
  // 040840000800 and 0x09 then reads it back. Where a set command gets 11, as 0x0A does, the
  // answer carries the value still in force, not the one asked for.
  std::vector<Case> cases{
      {0x00, "00000000 00*8 0000 0000", 0, "00000000 000000000000000a 0000 0000"},
      {0x01, "00000000 00*8 0000 0000", 0, "00000000 000000000000000a 0000 0000"},
      {0x02, "", 0, "00000003 000000000000000a 000000000000000a"},
      {0x04, "0001 ffff 000c 0000", 0, "0001 0000 000c 0000 656e 00*62 0001 0000"},
      {0x06, "abcd 0000", 11, "abcd 0001"},
      {0x07, "", 0, "0000 0001"},
      {0x08, "0005 0000 00a0040840000800", 0},
      {0x09, "0005 0000", 0, "0005 0000 00a0040840000800"},
      {0x0A, "0015 0000 00000006 0101 0004 028001e0", 11, "0015 0000 00000005 0101 0003 028001e0"},
      {0x0B, "0015 0000", 0, "0015 0000 00000005 0101 0003 028001e0"},
      {0x0D, "0016 0000", 0, "0016 0000 0000000000001234"},
      {0x0F, "0006 0000", 0, "0006 0000 80000000 00a0020840000800 00*32"},
      {0x10, "0000 0000 0000 0000 4e6577 00*61", 11},
      {0x11, "0000 0000 0001 0000", 0, "0000 0000 0001 0000 5374616765 00*59"},
      {0x12, "0102030405060708", 11},
      {0x13, "", 11, "00*8"},
      {0x14, "0002 0000 0000bb80", 11},
      {0x15, "0015 0000", 0, "0015 0000 0000001e"},
      {0x16, "0024 0000 0001 abcd", 11, "0024 0000 0000 abcd"},
      {0x17, "0024 0000", 0, "0024 0000 0000 0000"},
      {0x18, "001a 0000 fffa", 11, "001a 0000 0000"},
      {0x19, "001a 0000", 0, "001a 0000 0000"},
      {0x22, "0006 0000", 0},
      {0x23, "0006 0001", 2},
      {0x24, "", 0},
      {0x25, "", 0},
      {0x27, "0009 0000", 0, "0009 0000 0a0b0c0d0e0f0001 00000123 00 03 0002 05 02 0002 06 03 0002"},
      {0x28, "0000 0000", 0, "0000 0002 0a0b0c0d0e0f0001 0a0b0c0d0e0f0002"},
      {0x29, "0000 0000", 11},
      {0x34, "000b 0000 0000 0004 aabb", 11},
  };
  // Gives each type up to and including 0x4A that has no row above a row expecting status 1 and
  // its payload back. Adding a row above for such a type removes its filler without further
  // change.
  for (std::uint16_t type = 0; type <= 0x4A; ++type) {
    if (std::ranges::count(cases, type, &Case::type) == 0) cases.push_back({type, "001a 0000 01", 1});
  }
  return cases;
}

// The second number is reported first and the first one last: with an empty path, command 0x28
// lists 0a0b0c0d0e0f0001 and then 0a0b0c0d0e0f0002. The 0x123 given for mem0 comes back in the
// answer to 0x27 as 00000123.
void setTimeSync(std::vector<std::uint64_t> path = {}) {
  CNgPTPManager::sharedgPTPManager().systemDomain().setState(
      {0x0a0b0c0d0e0f0002, 0x0a0b0c0d0e0f0001, std::move(path), {{"mem0", {1, true, 0x123, 0, 0}}}});
}

TEST_F(Commands, EveryTypeIsAnswered) {
  setTimeSync();
  publish();
  check(everyCommand());
}

TEST_F(Commands, EveryTypeCutShortIsAnsweredWithoutHarm) {
  // The shortest payload that each type accepts, such as 72 bytes for 0x10: four 16-bit fields and
  // a name of 64 bytes. No entry may exceed the payload that everyCommand gives for the type,
  // because the loop takes that many of its bytes.
  const std::map<int, std::size_t> least{{0x00, 16}, {0x01, 16}, {0x04, 8}, {0x06, 4}, {0x08, 12}, {0x09, 4},
                                         {0x0A, 16}, {0x0B, 4},  {0x0D, 4}, {0x0F, 4}, {0x10, 72}, {0x11, 8},
                                         {0x12, 8},  {0x14, 8},  {0x15, 4}, {0x16, 8}, {0x17, 4},  {0x18, 6},
                                         {0x19, 4},  {0x22, 4},  {0x23, 4}, {0x28, 4}, {0x29, 4},  {0x34, 8}};
  auto original = model();
  // The plain model answers 0x12 with 11, as everyCommand shows. With the association ID
  // supported, a short 0x12 has to fail for its length instead.
  original->setAssociationIDSupported(true);
  const auto device = publish<Device>(original);
  const auto before = device->entityModel()->plistRepresentation();

  for (const Case& c : everyCommand()) {
    const Bytes whole = hex(c.payload);
    const bool needsBytes = least.contains(c.type);
    // The length stops one short of the minimum, so the longest cut still lacks one byte. Types
    // without an entry are cut at each length below their whole payload, and those with an empty
    // payload are not sent at all.
    for (std::size_t length = 0; length < (needsBytes ? least.at(c.type) : whole.size()); ++length) {
      SCOPED_TRACE(formatted("command %#x cut to %zu", c.type, length));
      send(kA, c.type, ByteView(whole).first(length));
      const auto answers = sent();
      ASSERT_EQ(answers.size(), 1U);
      // Without a minimum a short payload may be valid, so exactly one answer is all that can be
      // demanded.
      if (!needsBytes) continue;
      EXPECT_EQ(answers[0].answer.status, 7);
      EXPECT_EQ(answers[0].answer.payload, toBytes(ByteView(whole).first(length)));
    }
  }
  // A command without a minimum length may still reach this one hook. The matcher also accepts an
  // empty list, so it rules out other hooks but does not prove that this one ran.
  EXPECT_THAT(device->calls.take(), testing::Each("reboot"));
  EXPECT_EQ(device->entityModel()->plistRepresentation(), before);
}

TEST_F(Commands, OthersGetNoAnswer) {
  const auto entity = publish();
  // 0x4B is the first type past the range that everyCommand fills. The messages after it fail in
  // other ways: one byte is too short for a command type, one is addressed to another entity ID,
  // and the last three have message types other than those of the commands answered above.
  send(kA, 0x4B);
  send(kA, 0x3FFF);
  sendAECP(kA, 0, 0, hex("00"));
  sendAECP(kA, 0, 0, hex("0007"), kEntityID + 1);
  sendAECP(kA, 1, 0, hex("0007"));
  sendAECP(kA, 4, 0, hex("0002 0102"));
  sendAECP(kA, 6, 0, hex("010203040506 00*22"));
  EXPECT_THAT(frames(0xFB), IsEmpty());
}

TEST_F(Commands, TheStatusOfACommandDoesNotPassIntoItsAnswer) {
  publish();
  // Each of these three commands succeeds, so a status of 10 in the answer could only have been
  // copied from the command.
  for (const auto& [type, payload] : {std::pair(0x00, "00*16"), {0x15, "0002 0000"}, {0x28, "00*4"}}) {
    send(kA, type, hex(payload), 10);
    EXPECT_EQ(sent().at(0).answer.status, 0) << type;
  }
}

TEST_F(Commands, ChangesGoThroughTheHooksIntoTheModel) {
  auto original = model();
  original->setAssociationIDSupported(true);
  // Leaves 0x2000bb80 as the one rate allowed, so that 0000bb80 is refused below. The hook reports
  // the whole number in decimal: 0x20000000 + 48000 = 536918912.
  original->configurations()[1]->audioUnits()[0]->setSamplingRates({AVB17221AEMSamplingRate(0x2000bb80)});
  const auto device = publish<Device>(original);
  // Each row starts from the state the rows before it left. The refused format a006... does reach
  // the hook, and its answer shows the format set one row earlier, while the refused video format
  // 0009 is turned down without a call. A control value of fffa reaches the hook as the signed
  // number -6, and the surplus byte 99 is dropped from the answer.
  check(
      {
          {0x08, "0006 0000 00a0040840000800", 0, kEcho, "format a0040840000800"},
          {0x08, "0006 0000 00a0060840000800", 7, "0006 0000 00a0040840000800", "format a0060840000800"},
          {0x0A, "0015 0000 00000006 0101 0004 028001e0", 0, kEcho, "video 6 4"},
          {0x0A, "0015 0000 00000005 0101 0009 028001e0", 7, "0015 0000 00000006 0101 0004 028001e0"},
          {0x0A, "0015 0000 00000005 0101 0003 028001e1", 7, "0015 0000 00000006 0101 0004 028001e0"},
          {0x10, "0000 0003 0001 0000 47 00*63", 0, kEcho, "name 1 of 0:3 in 0: G"},
          {0x10, "0000 0000 0002 0000 58 00*63", 0, kEcho, "name 2 of 0:0 in 0: X"},
          {0x11, "0000 0000 0000 0000", 0, "0000 0000 0000 0000 53616d706c65 00*58"},
          {0x11, "0000 0000 0001 0000", 0, "0000 0000 0001 0000 47 00*63"},
          {0x10, "0005 0000 0000 0000 61*64", 0, kEcho,
           "name 0 of 5:0 in 0: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
          {0x10, "0005 0000 0000 0000 ff 00*63", 7},
          {0x11, "0005 0000 0000 0000", 0, "0005 0000 0000 0000 61*64"},
          {0x11, "0005 0000 0000 0001", 0, "0005 0000 0000 0001 496e707574 00*59"},
          {0x11, "0001 0000 0000 0009", 0, "0001 0000 0000 0009 417564696f 00*59"},
          {0x12, "8102030405060708", 0, kEcho, "association 8102030405060708"},
          {0x13, "", 0, "8102030405060708"},
          {0x12, "00*8", 0, kEcho, "association 0"},
          {0x13, "", 0, "ff*8"},
          {0x14, "0002 0000 2000bb80", 0, kEcho, "audio rate 536918912"},
          {0x14, "0002 0000 0000bb80", 7, "0002 0000 2000bb80"},
          {0x14, "0015 0000 0000001e", 0, kEcho, "video rate 30"},
          {0x14, "0016 0000 0000000a", 0, kEcho, "sensor rate 10"},
          {0x16, "0024 0000 0001 0000", 0, kEcho, "clock 1"},
          {0x16, "0024 0000 0002 0000", 7, "0024 0000 0001 0000"},
          {0x17, "0024 0000 0000 ab", 0, "0024 0000 0001 ab00"},
          {0x18, "001a 0000 fffa 99", 0, "001a 0000 fffa", "control -6"},
          {0x29, "0005 0000", 0, "0005 0000 80000000 00*124 01020304", "counters"},
          {0x34, "000b 0007 ffff 0004 aabb", 0, "000b 0007 0005 0004", "operation 4 on 11:7"},
          {0x06, "0000 0000", 0, kEcho, "configuration 0"},
          {0x0B, "0015 0000", 2},
      },
      device.get());
  // The group name was set to "G" on the published entity, so the model handed to publish must not
  // have been written to.
  EXPECT_EQ(original->groupName(), "Stage");
}

TEST_F(Commands, AFailingHookChangesNothing) {
  auto original = model();
  original->setAssociationIDSupported(true);
  const auto device = publish<Device>(original);
  // Stores 1 while the hooks still succeed, so that the later attempt to set 2 has a distinct old
  // value to answer with.
  check({{0x12, "00*7 01", 0}});
  const auto before = device->entityModel()->plistRepresentation();

  device->status = AECPStatus::NoResources;
  // Status 8 is the NoResources set above. Reading a control with 0x19 fails too, which shows that
  // this read also depends on the device and not on the model alone.
  check({
      {0x08, "0005 0000 00a0040840000800", 8, "0005 0000 00a0020840000800"},
      {0x10, "0005 0000 0000 0000 61*64", 8},
      {0x12, "00*7 02", 8, "00*7 01"},
      {0x18, "001a 0000 0001", 8, "001a 0000 0000"},
      {0x19, "001a 0000", 8, "001a 0000 0000"},
      {0x29, "0005 0000", 8},
      {0x34, "000b 0000 ffff 0004 aabb", 8},
  });
  EXPECT_EQ(device->entityModel()->plistRepresentation(), before);
}

TEST_F(Commands, WrongTypesAndMissingDescriptorsAreToldApart) {
  const auto device = publish<Device>();
  // Status 7 means a descriptor type that the command does not serve, and 2 a suitable type
  // without such a descriptor: 0x09 gives 7 for 0009 0000 but 2 for 0005 0001. Failed 0x11 and
  // 0x27 answers are filled with zeros to 72 and 20 bytes. No row may reach a hook.
  check(
      {
          {0x00, "00*12 0000 0001", 7},
          {0x04, "0002 abcd 0005 0000 99", 2, "0002 abcd 0005 0000"},
          {0x09, "0009 0000", 7},
          {0x09, "0005 0001", 2},
          {0x0D, "0015 0000", 7},
          {0x10, "000e 0000 0000 0001 00*64", 7},
          {0x10, "0005 0001 0000 0001 00*64", 2},
          {0x11, "0000 0001 0000 0000", 7, "0000 0001 00*68"},
          {0x11, "0005 0009 0001 0000", 7, "0005 0009 0001 00*66"},
          {0x11, "0005 0000 0000 0002", 2, "0005 0000 0000 0002 00*64"},
          {0x11, "000e 0000 0000 0000", 7, "000e 00*70"},
          {0x15, "0003 0000", 7},
          {0x15, "0016 0001", 2},
          {0x25, "", 7},
          {0x27, "0005", 7, "0005 00*18"},
          {0x27, "0009 0001", 2, "0009 0001 00*16"},
          {0x28, "0001 0000", 2},
          {0x29, "0000 0001", 2},
          {0x29, "000a 0002", 2},
          {0x29, "000a 0001", 11},
          {0x29, "0009 0000", 11},
          {0x29, "0006 0000", 7},
      },
      device.get());
}

TEST_F(Commands, AStrangerIsRefusedBeforeOrAfterTheLookup) {
  const auto device = publish<Device>();
  device->localAcquireEntityWithControllerEntityID(kA, std::nullopt);
  // The sender is kB while kA holds the entity. For 0x06 and 0x08 a bad descriptor is reported
  // before the refusal with 4; for the rows with ffff the refusal comes first, or they would
  // report the descriptor. Reading a rate with 0x15 stays open to others, but reading a control
  // with 0x19 does not.
  check(
      {
          {0x06, "0000 0009", 2},
          {0x06, "0000 0000", 4},
          {0x08, "0009 0000 00*8", 7},
          {0x08, "0005 0009 00*8", 2},
          {0x08, "0005 0000 00*8", 4},
          {0x0A, "ffff 00*14", 4},
          {0x10, "ffff 00*70", 4},
          {0x12, "00*8", 4},
          {0x14, "ffff 00*6", 4},
          {0x16, "ffff 00*6", 4},
          {0x18, "ffff 0000", 4},
          {0x19, "ffff 0000", 4},
          {0x22, "ffff 0000", 4},
          {0x23, "ffff 0000", 4},
          {0x34, "00*8", 4},
          {0x15, "0002 0000", 0, "0002 0000 0000bb80"},
      },
      device.get(), kB);
}

TEST_F(Commands, ControlsTakeOnlyWhatTheyCanStore) {
  const auto device = publish<Device>();
  const auto control = device->entityModel()->objectOfType<AVB17221AEMControl>(DescriptorType::Control, 0, 1);
  // Type and value have to change together, so that the stored value is of the kind the control
  // claims to hold.
  const auto become = [&](ControlValueType type) {
    control->setControlValueType(type);
    control->setValue(AVB17221AEMControlDescriptorValue::createForType(type));
  };

  become(ControlValueType::UTF8);
  // 406 bytes of text is the longest value accepted. A lone ff is not valid UTF-8 and gets 10
  // rather than the 7 for excess length, and neither refusal calls the hook.
  check({{0x18, "001a 0000 61*406", 0, kEcho, "control"},
         {0x18, "001a 0000 61*407", 7},
         {0x18, "001a 0000 62", 0, kEcho, "control"},
         {0x18, "001a 0000 ff", 10}},
        device.get());
  become(ControlValueType::Vendor);
  // Vendor values may hold any byte, hence the ff, but the limit is 12 bytes lower, at 394.
  check({{0x18, "001a 0000 ff*394", 0, kEcho, "control"}, {0x18, "001a 0000 ff*395", 7}}, device.get());
  control->setValue(nullptr);
  check({{0x18, "001a 0000 01", 10}, {0x19, "001a 0000", 0}}, device.get());
  control->setReadOnly(true);
  check({{0x18, "001a 0000", 11}}, device.get());
}

TEST_F(Commands, ARunningStreamKeepsItsFormatAndTheConfiguration) {
  auto original = model();
  // Configuration 0 loses its output streams, so switching to it would take away the stream that
  // is about to run.
  original->configurations()[0]->setOutputStreams({});
  const auto entity = publish(original);
  const auto stream = entity->outputStreamForUniqueID(0);
  stream->setConnected(true);
  // Connected and not waiting counts as running, and both commands are refused with 12. Each
  // refusal writes one log line, which makes the two counted below.
  check({{0x06, "0000 0000", 12}, {0x08, "0006 0000 00a0040840000800", 12}});
  EXPECT_EQ(log_.count("Output stream 0x0000 is running, connected 1 streamingWait 0"), 2);

  send(kA, 0x23, "0006 0000");
  EXPECT_THAT(sent(), ElementsAre(Sent{kA, 0x23, {9, "0006 0000"}}, Sent{kA, 0x23, {0, "0006 0000"}}));
  // Once stopped, the stream no longer causes a 12: the statuses 11 and 10 are refusals on other
  // grounds. Starting it again with 0x22 brings the 12 back.
  check({{0x0F, "0006 0000", 0, "0006 0000 c6000008 00a0020840000800 00*32"},
         {0x06, "0000 0000", 11, "0000 0001"},
         {0x08, "0006 0000 00a0040840000800", 10, "0006 0000 00a0020840000800"},
         {0x22, "0006 0000", 0},
         {0x06, "0000 0000", 12}});
}

TEST_F(Commands, SlowHooksKeepTheControllerWaiting) {
  const auto device = publish<Device>();
  device->delay = 300ms;
  for (const Case& c : {Case{0x06, "0000 0001", 0}, Case{0x08, "0005 0000 00a0040840000800", 0},
                        Case{0x18, "001a 0000 0001", 0}, Case{0x34, "000b 0000 0005 0004", 0}}) {
    const Sent waiting{kA, c.type, {9, c.payload}};
    send(kA, c.type, c.payload);
    // Nothing is sent during the first 119 ms. Two status 9 messages must then fall before the
    // final answer, which the hook delays to 300 ms.
    clock_.advance(119ms);
    EXPECT_THAT(sent(), IsEmpty());
    clock_.advance(1s);
    EXPECT_THAT(sent(), ElementsAre(waiting, waiting, Sent{kA, c.type, {0, c.payload}}));
  }
}

TEST_F(Commands, StopsRunSideBySideAndHoldNothingUp) {
  const auto device = publish<Device>();
  device->delay = 200ms;
  send(kA, 0x23, "0005 0000");
  send(kB, 0x23, "0006 0000");
  const Sent inputWaits{kA, 0x23, {9, "0005 0000"}};
  const Sent outputWaits{kB, 0x23, {9, "0006 0000"}};
  // A stop reports status 9 at once, unlike the slow commands in the test before. Command 0x24 is
  // answered while both stops are pending.
  EXPECT_THAT(sent(), ElementsAre(inputWaits, outputWaits));
  EXPECT_EQ(ask(kC, 0x24).status, 0);

  // Both finish within 200 ms only if they overlap, as one after the other would take 400 ms.
  // Their order is left open, and each sends one more status 9 on the way.
  clock_.advance(200ms);
  EXPECT_THAT(sent(), UnorderedElementsAre(inputWaits, outputWaits, Sent{kA, 0x23, {0, "0005 0000"}},
                                           Sent{kB, 0x23, {0, "0006 0000"}}));
  clock_.advance(1s);
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(Commands, BacklogsAreBounded) {
  const auto device = publish<Device>();
  device->delay = 10s;
  for (int i = 0; i < 100; ++i) send(kA, 0x23, "0005 0000");
  // Of 100 stops only 64 reach the hook, since none of them ends within its 10 seconds.
  EXPECT_EQ(device->calls.take().size(), 64U);

  send(kA, 0x2A);
  for (int i = 0; i < 2100; ++i) send(kB, 0x07);
  clock_.advance(11s);
  // The slow 0x2A holds up the 2100 commands behind it. 2047 are answered, which together with the
  // 0x2A makes 2048; the rest are dropped. The question after that shows that the drained backlog
  // accepts commands again.
  EXPECT_EQ(std::ranges::count(sent(), kB, &Sent::to), 2047);
  EXPECT_EQ(ask(kB, 0x07).status, 0);
}

TEST_F(Commands, ThePathIsCutToFit) {
  setTimeSync(std::vector<std::uint64_t>(70, 0x0101010101010101));
  auto original = model();
  original->configurations()[1]->avbInterfaces()[0]->setInterfaceFlags(0);
  publish(original);
  // Of 70 entries 63 are sent: 4 + 63 * 8 = 508 bytes, whereas a 64th would make 516 and pass the
  // 512 that the next test finds as the largest payload.
  check({{0x28, "0000 0000", 0, "0000 003f 01*504"}, {0x27, "0009", 0, "0009 00*18"}});
}

TEST_F(Commands, ThePeersDomainsAreCutToFit) {
  publish();
  // The length 0390 is 912 bytes: 130 entries of 7 bytes and an end mark of 2. Changing the loop's
  // count means changing it too.
  std::string declarations = "0180c200000e 0200000000ff 22ea 00 04 04 0390";
  for (int trafficClass = 0; trafficClass < 130; ++trafficClass) {
    declarations += formatted("0001 %02x 03 0002 24", trafficClass);
  }
  tap_->send(hex(declarations + "0000 0000"));
  clock_.settle();

  const Bytes payload = ask(kA, 0x27, "0009 0000").payload;
  // 20 bytes come before the entries and each takes 4, so 123 of the 130 fit: 20 + 123 * 4 = 512.
  // The count at byte 18 must say 007b, the number sent and not the number heard.
  ASSERT_EQ(payload.size(), 512U);
  EXPECT_EQ(toBytes(ByteView(payload).subspan(18, 2)), hex("007b"));
}

TEST_F(Commands, MemoryIsReadWithinBothItsLengthAndItsBytes) {
  const auto entity = publish();
  const auto logo =
      entity->entityModel()->objectOfType<AVB17221AEMMemoryObjectData>(DescriptorType::MemoryObject, 0, 1);
  EXPECT_EQ(access("0002 0003 0000000000001000 000000 0001 0000000000001003 00"),
            Answer(0, "0002 0003 0000000000001000 89504e 0001 0000000000001003 47"));

  // The object covers 0x1000 to 0x1003. Two bytes from 0x1003 run over its end, and 0x1004 is
  // outside even for a length of zero. In the third case the first block is valid but comes back
  // unfilled, so one invalid block stops the whole command from reading.
  for (const char* invalid : {"0001 0002 0000000000001003 0000", "0001 0000 0000000000001004",
                              "0002 0001 0000000000001000 00 1001 0000000000001000 00"}) {
    EXPECT_EQ(access(invalid), Answer(5, invalid));
  }

  // The length now claims 100 bytes while only four exist. The block running past them stays zero
  // and makes the status 7, yet the other block is still read and returns 50.
  logo->setLength(100);
  EXPECT_EQ(access("0002 0002 0000000000001003 0000 0001 0000000000001001 00"),
            Answer(7, "0002 0002 0000000000001003 0000 0001 0000000000001001 50"));
  logo->setStartAddress(0xfffffffffffffff0);
  logo->setLength(8);
  // Address and length add up past 64 bits: ...f1 + 0x20 wraps round to 0x11, which a plain
  // comparison of end addresses would take for a small, valid end.
  EXPECT_EQ(access("0001 0020 fffffffffffffff1 00*32").status, 5);
  logo->setData(std::nullopt);
  EXPECT_EQ(access("0001 0001 fffffffffffffff1 00").status, 7);
}

}  // namespace
}  // namespace kelvane::test
