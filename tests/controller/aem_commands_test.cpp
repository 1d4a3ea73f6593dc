/*
 * Checks the bytes that an entity handle sends for each kind of AEM command tried here, and what
 * the answers do to the cached model. A test calls a method of the handle, lets the test clock
 * deliver the command, and compares what the scripted peer received with a payload written in hex.
 * The model is then read back, since an accepted change has to reach the cached object while a
 * refused or unanswered one must not. Commands collect in the peer until they are taken, so the
 * helper that compares them takes them after each call.
 */
#include "kelvane/controller/aem_commands.h"

#include "kelvane/model/model.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum DescriptorType;
using testing::ElementsAre;
using testing::IsEmpty;
using Rate = AVB17221AEMSamplingRate;

class AEMCommandsTest : public ControllerTest {
 protected:
  // Configuration 1 is made current in the cached model alone, without a command. The model's
  // objects in configuration 0 then serve as a control: a change that landed in the wrong
  // configuration would show there.
  AEMCommandsTest() {
    start();
    enumerate();
    entity_->entityModel()->setCurrentConfiguration(1);
  }

  // Expects that `sent` stands for one command with that type and payload.
  void expectCommand(bool sent, std::uint16_t type, std::string_view payload) {
    SCOPED_TRACE(payload);
    EXPECT_TRUE(sent);
    // The command reaches the peer only when the clock settles, so the order of these two steps
    // matters. Taking the commands also empties the list, which lets the next call expect exactly
    // one again.
    clock_.settle();
    const auto commands = peer_.takeAEMCommands();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].targetEntityID(), kEntityID);
    EXPECT_EQ(commands[0].controllerEntityID(), controller_->controllerEntityID());
    EXPECT_EQ(commands[0].rawCommandType(), type);
    EXPECT_EQ(commands[0].commandSpecificData(), hex(payload));
  }

  void answerWithPayload(std::string_view payload) {
    // The bytes are captured by value because the handler runs after this function has returned.
    // Returning true lets the altered response go out.
    peer_.onAEM([bytes = hex(payload)](const auto&, auto& response) {
      response.setCommandSpecificData(bytes);
      return true;
    });
  }
};

TEST_F(AEMCommandsTest, CommandsThatChangeNothingInTheModel) {
  // A copy, not a second pointer, so that the comparison at the end is between values from before
  // and after the commands.
  const auto before = copyOf(*entity_->entityModel());
  auto& e = *entity_;
  // The payload is four bytes of flags, eight bytes of owner ID, then the type and index of the
  // descriptor. In these strings 00*8 stands for eight zero bytes.
  expectCommand(e.acquireEntityObjectOfType(StreamInput, 1, 1, {}), 0x00, "00000001 00*8 0005 0001");
  expectCommand(e.entityAvailableWithCompletionHandler({}), 0x02, "");
  expectCommand(e.registerForUnsolicitedNotificationsWithCompletionHandler({}), 0x24, "");
  expectCommand(e.deregisterForUnsolicitedNotificationsWithCompletionHandler({}), 0x25, "");
  expectCommand(e.startInputStreamWithIndex(1, {}), 0x22, "0005 0001");
  expectCommand(e.startOutputStreamWithIndex(2, {}), 0x22, "0006 0002");
  expectCommand(e.stopInputStreamWithIndex(3, {}), 0x23, "0005 0003");
  expectCommand(e.stopOutputStreamWithIndex(4, {}), 0x23, "0006 0004");
  expectCommand(e.getInputStreamInfoWithIndex(5, {}), 0x0f, "0005 0005");
  expectCommand(e.getOutputStreamInfoWithIndex(6, {}), 0x0f, "0006 0006");
  expectCommand(e.getCountersOfObjectWithType(StreamOutput, 2, {}), 0x29, "0006 0002");
  // For objects and names that the model lacks.
  expectCommand(e.setAudioUnitWithIndex(9, Rate(96000), {}), 0x14, "0002 0009 00017700");
  expectCommand(e.setIdentifyWithIndex(99, false, {}), 0x18, "001a 0063 00");
  // Name 2 of the entity is neither its own name nor its group name, yet the command is still
  // sent. The three letters are padded with 61 zeros to the fixed 64 bytes.
  expectCommand(e.setObjectOfType(Entity, 0, 0, "abc", 2, {}), 0x10, "0000 0000 0002 0000 616263 00*61");

  // The operation ID comes from the response: the command carries 0000 in that place, and the log
  // line must show beef.
  answerWithPayload("000b 0001 beef");
  expectCommand(e.startOperation(3, MemoryObject, 1, {}), 0x34, "000b 0001 0000 0003");
  EXPECT_THAT(log_.lines(), ElementsAre("startOperation:0x0003 onDescriptorOfType:0x000b andIndex:0x0001 "
                                        "withCompletionHandler: Started operation for entity 0x0011223344556677 with "
                                        "operation ID 0xbeef"));
  EXPECT_TRUE(*entity_->entityModel() == *before);
}

TEST_F(AEMCommandsTest, AcceptedChangesReachTheCurrentConfiguration) {
  auto& e = *entity_;
  expectCommand(e.setAudioUnitWithIndex(0, Rate(96000), {}), 0x14, "0002 0000 00017700");
  EXPECT_EQ(cached<AVB17221AEMAudioUnit>(AudioUnit)->currentSamplingRate().baseFrequency(), 96000);
  // The same unit in configuration 0 keeps its old rate, so the change went to the current
  // configuration only.
  EXPECT_EQ(cached<AVB17221AEMAudioUnit>(AudioUnit, 0, 0)->currentSamplingRate().baseFrequency(), 48000);

  const auto cluster = cached<AVB17221AEMVideoCluster>(VideoCluster);
  // The rate packs the first number into the top three bits and the frequency below them: 1 << 29
  // is 0x20000000, and 60 adds 0x3c.
  expectCommand(e.setVideoClusterWithIndex(0, Rate(1, 60), {}), 0x14, "0015 0000 2000003c");
  EXPECT_EQ(cluster->currentSamplingRate()->samplingRate(), 0x2000003c);
  // The aspect ratio takes one byte for each side, 04 and 03, and the size two bytes for each,
  // with 800 as 0x0320 and 600 as 0x0258.
  expectCommand(e.setVideoClusterWithIndex(0, AVB17221AEMVideoFormatSpecific(6), {4, 3}, {800, 600}, 4, {}), 0x0a,
                "0015 0000 00000006 0403 0004 03200258");
  EXPECT_EQ(cluster->currentFormatSpecific()->formatSpecific(), 6);
  EXPECT_EQ(cluster->currentAspectRatio()->aspectRatio(), 0x0403);
  EXPECT_EQ(cluster->currentColorSpace(), 4);
  EXPECT_EQ(cluster->currentVideoSize()->videoSize(), 0x03200258);

  expectCommand(e.setClockDomainWithIndex(0, 1, {}), 0x16, "0024 0000 0001 0000");
  EXPECT_EQ(cached<AVB17221AEMClockDomain>(ClockDomain)->clockSourceIndex(), 1);

  const auto format = AVB17221AEMStreamFormat::streamFormatWithFormat(kAM824Format96kHz);
  expectCommand(e.setInputStreamWithIndex(0, format, {}), 0x08, "0005 0000 00a0040840000800");
  EXPECT_EQ(cached<AVB17221AEMStream>(StreamInput)->currentFormat()->streamFormat(), kAM824Format96kHz);
  // A null format is sent as eight zero bytes and clears the cached one.
  expectCommand(e.setOutputStreamWithIndex(0, nullptr, {}), 0x08, "0006 0000 00*8");
  EXPECT_FALSE(cached<AVB17221AEMStream>(StreamOutput)->currentFormat());

  // This comes last because it makes configuration 0 current, and the checks above rely on
  // configuration 1.
  expectCommand(e.setConfiguration(0, {}), 0x06, "0000 0000");
  EXPECT_EQ(e.entityModel()->currentConfiguration(), 0);
}

TEST_F(AEMCommandsTest, ARefusedOrUnansweredChangeLeavesTheModelAlone) {
  answerWith(AECPStatus::NotImplemented);
  entity_->setAudioUnitWithIndex(0, Rate(96000), noteOutcome());
  // The first command must be answered before the peer falls silent, or both would end in the same
  // timeout.
  clock_.settle();
  peer_.setSilent(true);
  entity_->setAudioUnitWithIndex(0, Rate(96000), noteOutcome());
  clock_.advance(1s);
  EXPECT_THAT(events_.take(), ElementsAre("status 1", "error e00002d6"));
  EXPECT_EQ(cached<AVB17221AEMAudioUnit>(AudioUnit)->currentSamplingRate().baseFrequency(), 48000);
}

TEST_F(AEMCommandsTest, AChangeGoesToTheObjectOfTheTimeOfTheCallBeforeItsHandlerRuns) {
  const auto unit = cached<AVB17221AEMAudioUnit>(AudioUnit);
  peer_.setDelay(1ms);
  entity_->setAudioUnitWithIndex(0, Rate(96000), [&](const auto&, const auto&) {
    events_.add(std::to_string(unit->currentSamplingRate().baseFrequency()));
  });
  // The answer is still 1 ms away when the configuration changes and the model is taken from the
  // handle. The unit found at the time of the call must get the new rate all the same, and get it
  // before the handler reads it.
  entity_->entityModel()->setCurrentConfiguration(0);
  entity_->setEntityModel(nullptr);
  clock_.advance(1ms);
  EXPECT_THAT(events_.take(), ElementsAre("96000"));
}

TEST_F(AEMCommandsTest, NamesAreCutAtACharacterAndCachedAsSent) {
  auto& e = *entity_;
  const std::string start(63, 'a');
  // The last letter takes two bytes in UTF-8, so the name has 65 bytes and the field 64. Cutting
  // at 64 would leave half a character; the name therefore ends after 63 bytes and one zero fills
  // the field.
  expectCommand(e.setObjectOfType(ClockSource, 1, 0, start + "é", 5, {}), 0x10, "000a 0001 0005 0000 61*63 00");
  EXPECT_EQ(cached<AVB17221AEMClockSource>(ClockSource, 1, 0)->objectName(), start);
  // Here the cut falls between characters, so all 64 bytes are used and no terminating zero is
  // sent.
  expectCommand(e.setObjectOfType(Entity, 0, 0, start + "abc", 0, {}), 0x10, "00*8 61*64");
  expectCommand(e.setObjectOfType(Entity, 0, 0, "G", 1, {}), 0x10, "0000 0000 0001 0000 47 00*63");
  EXPECT_EQ(e.entityModel()->entityName(), start + "a");
  EXPECT_EQ(e.entityModel()->groupName(), "G");

  // Neither call has a name to set: the first asks for a type without one, the second for a unit
  // that configuration 1 lacks. Both return false, send nothing and leave their handler uncalled.
  EXPECT_FALSE(e.setObjectOfType(StreamPortInput, 0, 1, "unnamed", 0, noteOutcome()));
  EXPECT_FALSE(e.setObjectOfType(AudioUnit, 7, 1, "missing", 0, noteOutcome()));
  EXPECT_THAT(settledEvents(), IsEmpty());
  EXPECT_THAT(peer_.takeAEMCommands(), IsEmpty());
}

TEST_F(AEMCommandsTest, AControlTakesTheValueThatTheEntityReports) {
  const auto control = cached<AVB17221AEMControl>(Control, 1);
  control->setUnknownValue(true);
  // This answer ends before any value, so the control has to stay unknown although the command
  // succeeded.
  answerWithPayload("001a 00");
  expectCommand(entity_->getControlWithIndex(1, {}), 0x19, "001a 0001");
  EXPECT_TRUE(control->isUnknownValue());

  // The entity reports 000c where 0064 was asked for. The cache follows the report, and the value
  // counts as known from then on.
  answerWithPayload("001a 0001 000c");
  expectCommand(entity_->setControlWithIndex(1, hex("0064"), {}), 0x18, "001a 0001 0064");
  EXPECT_EQ(control->value()->currentValueData(), hex("000c"));
  EXPECT_FALSE(control->isUnknownValue());
}

TEST_F(AEMCommandsTest, IdentifyIsCachedOnlyInALinearValue) {
  const auto control = cached<AVB17221AEMControl>(Control, 1);
  // One byte ff goes out, while the cached item is two bytes wide and so becomes 00ff.
  expectCommand(entity_->setIdentifyWithIndex(1, true, {}), 0x18, "001a 0001 ff");
  EXPECT_EQ(control->value()->currentValueData(), hex("00ff"));

  // An empty linear set, a selector, and no value at all.
  for (const std::uint16_t type : {0x0001, 0x000b, 0x3000}) {
    control->setValue(AVB17221AEMControlDescriptorValue::createForType(static_cast<ControlValueType>(type)));
    // The copy is made after the value is replaced, so the comparison shows the effect of the
    // command alone.
    const auto before = copyOf(*control);
    expectCommand(entity_->setIdentifyWithIndex(1, true, {}), 0x18, "001a 0001 ff");
    EXPECT_TRUE(*control == *before);
  }
}

}  // namespace
}  // namespace kelvane::test
