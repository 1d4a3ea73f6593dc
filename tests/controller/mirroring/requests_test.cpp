// Changes that one member of a pair asks for, or reports.

#include <algorithm>
#include <atomic>
#include <functional>

#include "kelvane/platform/eui64.h"
#include "tests/controller/mirroring/pair_fixture.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum DescriptorType;
using Rate = AVB17221AEMSamplingRate;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

// Inputs (0005) stop before outputs (0006), and `kStart` has the reverse order, so no output stops
// or starts while the input it feeds is running. The twin comes first in each step. Its output 0
// stands for the remote output 1, hence the different last digits.
const Lines kStop{"twin 0023 00050000", "remote 0023 00050000", "twin 0023 00060000", "remote 0023 00060001"};
const Lines kStart{"twin 0022 00060000", "remote 0022 00060001", "twin 0022 00050000", "remote 0022 00050000"};
// The last four bytes are the rate in hertz: 0xbb80 is 48000 and 0x17700 is 96000.
const Lines kUnits48{"twin 0014 000200000000bb80", "remote 0014 000200000000bb80"};
const Lines kUnits96{"twin 0014 0002000000017700", "remote 0014 0002000000017700"};
const Lines kFormats48{"twin 0008 0005000000a0020840000800", "remote 0008 0005000000a0020840000800",
                       "twin 0008 0006000000a0020840000800", "remote 0008 0006000100a0020840000800"};
const Lines kFormats96{"twin 0008 0005000000a0040840000800", "remote 0008 0005000000a0040840000800",
                       "twin 0008 0006000000a0040840000800", "remote 0008 0006000100a0040840000800"};
const Lines kDisconnect{"disconnect remote:1>twin:0", "disconnect twin:0>remote:0"};
// Each connection is preceded by a query of the listener's state. The query names no talker, so
// that side reads "0:0".
const Lines kConnect{"state 0:0>twin:0", "connect remote:1>twin:0", "state 0:0>remote:0", "connect twin:0>remote:0"};

Lines joined(std::initializer_list<Lines> groups) {
  Lines lines;
  for (const Lines& group : groups) lines.insert(lines.end(), group.begin(), group.end());
  return lines;
}

class RequestTest : public PairTest {
 protected:
  void SetUp() override {
    PairTest::SetUp();
    // A fatal assertion in the base class leaves only that function, so this one would go on with
    // a null entity. The check ends it here.
    ASSERT_TRUE(entity_ && entity_->connectAllStreams());
    commands();
  }

  // `read` of both members, and then of both caches.
  auto ofAllModels(auto read) const {
    std::vector<decltype(read(allModels().front()))> values;
    for (const auto& model : allModels()) values.push_back(read(model));
    return values;
  }

  // Of the unit, and of the two mirrored streams.
  std::vector<std::string> rates() const {
    return ofAllModels([](const auto& model) {
      const auto configuration = model->currentConfigurationObject();
      // `back` finds the mirrored stream on either side: output 1 of the remote entity, where
      // output 0 belongs to another domain, and the only output of the twin.
      return formatted("%u %u %u", configuration->audioUnits().front()->currentSamplingRate().baseFrequency(),
                       configuration->inputStreams().back()->currentFormat()->samplingRate()->baseFrequency(),
                       configuration->outputStreams().back()->currentFormat()->samplingRate()->baseFrequency());
    });
  }

  std::vector<std::uint16_t> configurations() const {
    return ofAllModels([](const auto& model) { return model->currentConfiguration(); });
  }

  std::vector<std::uint16_t> clockSources() const {
    return ofAllModels(
        [](const auto& model) { return current<AVB17221AEMClockDomain>(model, ClockDomain, 0)->clockSourceIndex(); });
  }
};

// Sampling rate

TEST_F(RequestTest, ARateChangeStopsSetsAndRestartsBothMembers) {
  twin_->requestSetAudioUnit(0, Rate(96000));
  EXPECT_EQ(finish(), joined({kStop, kUnits96, kFormats96, kStart}));
  EXPECT_THAT(rates(), Each("96000 96000 96000"));
  EXPECT_EQ(streamStates(), "rrrr");

  remote_->requestSetAudioUnit(0, Rate(48000));
  EXPECT_EQ(finish(), joined({kStop, kUnits48, kFormats48, kStart}));
  EXPECT_THAT(rates(), Each("48000 48000 48000"));
}

TEST_F(RequestTest, ARefusedFormatTakesBothMembersBack) {
  remote_->refuseOutputFormat(kAM824Format96kHz);
  const auto refusing = current<AVB17221AEMStream>(entity_->remoteModel(), StreamOutput, 1);
  // Watches the controller's copy of the refused stream. The 96 kHz format must not show up there
  // even for a moment, so any value reported has to be the old one.
  const auto observation = refusing->observe(&AVB17221AEMStream::currentFormat, [](const auto& format) {
    EXPECT_EQ(format->streamFormat(), kAM824Format48kHz);
  });
  remote_->requestSetAudioUnit(0, Rate(96000));
  // The remote output is the last to get its format, so by then everything else has changed. Units
  // and formats of both members are therefore set back before the streams start again.
  EXPECT_EQ(finish(), joined({kStop, kUnits96, kFormats96, kUnits48, kFormats48, kStart}));
  EXPECT_THAT(rates(), Each("48000 48000 48000"));
  EXPECT_EQ(streamStates(), "rrrr");
}

TEST_F(RequestTest, ARollBackWaitsForTheOtherMembersResentCommand) {
  twin_->refuse(AEMCommandType::SetSamplingRate);
  // Loses only the first rate command to the remote entity. `exchange` returns false once and true
  // from then on, and it runs only when the checks before it hold. The flag is shared because the
  // lambda may be copied, and an atomic cannot be.
  network_.setConditions({.drop = [lost = std::make_shared<std::atomic<bool>>()](ByteView frame) {
    ByteReader reader(frame);
    // Offset 14 lies behind the two addresses and the EtherType. The later skips pass over the
    // length, and then the controller's ID (8 bytes) with the sequence number (2).
    reader.seek(14);
    const bool isAEMCommand = reader.u16() == 0xFB00;
    reader.skip(2);
    const bool isForRemote = reader.u64() == kRemoteID;
    reader.skip(10);
    return isAEMCommand && isForRemote && reader.u16() == 0x0014 && !lost->exchange(true);
  }});
  twin_->requestSetAudioUnit(0, Rate(96000));
  // The remote entity gets 96000 twice, as the first command was lost, and only then the old
  // 48000. The twin refused and so has nothing to undo.
  EXPECT_EQ(finish(), joined({kStop, kUnits96, {kUnits96[1], kUnits48[1]}, kStart}));
  EXPECT_THAT(rates(), Each("48000 48000 48000"));
  EXPECT_EQ(streamStates(), "rrrr");
}

TEST_F(RequestTest, ARollBackReturnsToWhatAnEarlierRequestLeft) {
  current<AVB17221AEMAudioUnit>(twin_->entityModel(), AudioUnit, 0)
      ->setSamplingRates({Rate(96000), Rate(48000), Rate(192000)});
  // With a delay, the second request is made while the first is still under way. Its roll back
  // must lead to the 96000 that the first one leaves, not to the 48000 in force when it was made.
  network_.setConditions({.delay = 1ms});
  twin_->requestSetAudioUnit(0, Rate(96000));
  twin_->requestSetAudioUnit(0, Rate(192000));  // Which the remote entity does not offer.
  finish();
  EXPECT_THAT(rates(), Each("96000 96000 96000"));
}

TEST_F(RequestTest, ARateChangeRunsOnlyIfAUnitOrAStreamOfItsDomainDiffers) {
  twin_->requestSetAudioUnit(0, Rate(48000));
  EXPECT_THAT(finish(), IsEmpty());

  // Changes only the controller's copy, not the entity. That one differing stream is enough to run
  // the whole sequence, although both units already have the rate that is asked for.
  current<AVB17221AEMStream>(entity_->remoteModel(), StreamInput, 0)
      ->setCurrentFormat(AVB17221AEMStreamFormat::streamFormatWithFormat(kAM824Format96kHz));
  twin_->requestSetAudioUnit(0, Rate(48000));
  EXPECT_EQ(finish(), joined({kStop, kUnits48, kFormats48, kStart}));
}

// The map names output 0 twice and an output 9 that does not exist. Output 0 gets a single command
// although it is in another clock domain, 9 gets none, and input 0 is passed over because it has
// no current format to convert.
TEST_F(RequestTest, MappedStreamsOfOtherDomainsFollowAndMissingOnesGetNoFormat) {
  const auto remote = entity_->remoteModel();
  current<AVB17221AEMStreamPort>(remote, StreamPortOutput, 0)
      ->setDynamicMappings(List<AVB17221AEMAudioMapping>{{0, 0, 0, 0}, {9, 0, 0, 1}, {0, 1, 0, 2}});
  current<AVB17221AEMStream>(remote, StreamInput, 0)->setCurrentFormat(nullptr);
  remote_->requestSetAudioUnit(0, Rate(96000));
  Lines formats = finish();
  std::erase_if(formats, [](const std::string& line) { return !line.starts_with("remote 0008"); });
  EXPECT_THAT(formats, ElementsAre("remote 0008 0006000000a0040840000800", "remote 0008 0006000100a0040840000800"));
  EXPECT_EQ(streamStates(), "rrrr");
}

TEST_F(RequestTest, AUnitWithoutARateIsNotSetBackToNone) {
  // The controller's copy has no earlier rate for this unit. When the twin refuses, there is
  // nothing to return the remote entity to, so the streams restart without a roll back.
  current<AVB17221AEMAudioUnit>(entity_->remoteModel(), AudioUnit, 0)->setCurrentSamplingRate(Rate());
  twin_->refuse(AEMCommandType::SetSamplingRate);
  twin_->requestSetAudioUnit(0, Rate(96000));
  EXPECT_EQ(finish(), joined({kStop, kUnits96, kStart}));
}

TEST_F(RequestTest, ATwinThatHasGivenUpItsEntityIDIsSentNothing) {
  entity_->deactivateEntity();
  ASSERT_EQ(entity_->localModel()->entityID(), AVBNullEUI64);
  commands();
  remote_->requestSetAudioUnit(0, Rate(96000));
  remote_->requestSetClockDomain(0, 2);
  // The first matcher keeps the test from passing on an empty list, for which `Each` would hold as
  // well.
  EXPECT_THAT(finish(), testing::AllOf(testing::Not(IsEmpty()), Each(testing::StartsWith("remote "))));
}

// Clock source

TEST_F(RequestTest, AClockSourceChangesOnBothMembersOrOnNeither) {
  // After the type and index of the clock domain (0024, 0000) comes the source. Remote source 2 is
  // source 1 of the twin, since the remote source 0 is in no domain.
  const Lines toStream{"twin 0016 0024000000010000", "remote 0016 0024000000020000"};
  const Lines toInternal{"twin 0016 0024000000000000", "remote 0016 0024000000010000"};
  remote_->requestSetClockDomain(0, 2);
  EXPECT_EQ(finish(), joined({kStop, toStream, kStart}));
  EXPECT_THAT(clockSources(), ElementsAre(2, 1, 2, 1));

  remote_->refuse(AEMCommandType::SetClockSource);
  twin_->requestSetClockDomain(0, 0);
  // Only the twin has changed when the remote entity refuses, so only the twin is sent the old
  // source again.
  EXPECT_EQ(finish(), joined({kStop, toInternal, {toStream[0]}, kStart}));
  EXPECT_THAT(clockSources(), ElementsAre(2, 1, 2, 1));
  EXPECT_EQ(streamStates(), "rrrr");

  twin_->refuse(AEMCommandType::SetClockSource);
  twin_->requestSetClockDomain(0, 0);
  EXPECT_EQ(finish(), joined({kStop, toInternal, toStream, kStart}));
}

// Configuration

TEST_F(RequestTest, AConfigurationChangesOnBothMembersOrOnNeither) {
  // The last two bytes are the configuration, one higher on the remote side, whose configuration 0
  // has no twin.
  const Lines toFirst{"twin 0006 00000000", "remote 0006 00000001"};
  const Lines toSecond{"twin 0006 00000001", "remote 0006 00000002"};
  twin_->requestChangeConfigurationTo(1);
  // For a new configuration the streams are disconnected, not just stopped, and the connections
  // are made again afterwards, also when the change is refused.
  EXPECT_EQ(finish(), joined({kDisconnect, toSecond, kConnect}));
  EXPECT_THAT(configurations(), ElementsAre(2, 1, 2, 1));

  remote_->refuse(AEMCommandType::SetConfiguration);
  remote_->requestChangeConfigurationTo(1);
  EXPECT_EQ(finish(), joined({kDisconnect, toFirst, {toSecond[0]}, kConnect}));
  EXPECT_THAT(configurations(), ElementsAre(2, 1, 2, 1));
  EXPECT_EQ(streamStates(), "rrrr");
}

// Names

TEST_F(RequestTest, ANameGoesToTheRemoteEntityFirstAndToTheTwinOnlyIfThatAccepts) {
  twin_->requestSetObjectOfType(StreamInput, 0, 1, "AB", 0);
  // The payload holds the type, the index, the number of the name, the configuration and the text.
  // Input 0 in configuration 1 of the twin becomes output 1 in configuration 2 of the remote
  // entity.
  EXPECT_THAT(finish(), ElementsAre("remote 0010 00060001000000024142", "twin 0010 00050000000000014142"));
  EXPECT_EQ(entity_->localModel()->objectOfType<AVB17221AEMStream>(StreamInput, 0, 1)->objectName(), "AB");

  const auto groupNames = [&] { return ofAllModels([](const auto& model) { return model->groupName(); }); };
  remote_->requestSetObjectOfType(Entity, 0, 0, "Pit", 1);
  finish();
  EXPECT_THAT(groupNames(), Each("Pit"));

  remote_->refuse(AEMCommandType::SetName);
  twin_->requestSetObjectOfType(Entity, 0, 0, "Z", 1);
  // Because the remote entity is asked first, its refusal ends the matter: the twin gets no
  // command and there is nothing to roll back.
  EXPECT_THAT(finish(), ElementsAre("remote 0010 00000000000100005a"));
  EXPECT_THAT(groupNames(), Each("Pit"));
}

// The rest

TEST_F(RequestTest, DropsWhatDoesNotTranslate) {
  twin_->requestChangeConfigurationTo(2);
  remote_->requestChangeConfigurationTo(0);
  twin_->requestSetAudioUnit(1, Rate(96000));
  twin_->requestSetAudioUnit(0, Rate());
  remote_->requestSetClockDomain(0, 0);
  remote_->requestSetClockDomain(1, 2);
  twin_->requestSetClockDomain(0, 2);
  remote_->requestSetObjectOfType(Control, 0, 1, "No twin", 0);
  remote_->requestSetVideoCluster(0, Rate(30));
  EXPECT_THAT(finish(), IsEmpty());
}

// A notification reports a change already made, whereas a request asks for one. It is therefore
// not passed on, and the two copies may end up with different names.
TEST_F(RequestTest, ANotificationChangesOnlyItsSendersModel) {
  twin_->notifySetObjectOfType(Entity, 0, 0, "Near", 1);
  clock_.settle();
  remote_->notifySetObjectOfType(Entity, 0, 0, "Far", 1);
  EXPECT_THAT(finish(), IsEmpty());
  EXPECT_EQ(entity_->localModel()->groupName(), "Near");
  EXPECT_EQ(entity_->remoteModel()->groupName(), "Far");
}

TEST_F(RequestTest, AFloodOfRequestsIsCutShortAndLaterOnesAreServedAgain) {
  struct Case {
    std::function<void()> request;
    const char* command;
    int served;
  };
  const Case cases[] = {
      {[&] { remote_->requestChangeConfigurationTo(1); }, "remote 0006", 4},
      {[&] { remote_->requestSetAudioUnit(0, Rate(192000)); }, "remote 0014 000200000002ee00", 16},
      {[&] { remote_->requestSetClockDomain(0, 2); }, "remote 0016", 16},
      {[&] { remote_->requestSetObjectOfType(Entity, 0, 0, "A", 0); }, "remote 0010", 1024},
  };
  network_.setConditions({.delay = 1ms});
  for (const Case& each : cases) {
    const auto served = [&] {
      return std::ranges::count_if(finish(), [&](const std::string& line) { return line.starts_with(each.command); });
    };
    for (int count = 0; count < each.served + 10; ++count) {
      each.request();
      // Even the longest flood, 1034 requests, advances the clock only 65 times, by 65
      // microseconds in all. That is well below the delay of one millisecond, so no answer arrives
      // to make room for more requests.
      if (count % 16 == 0) clock_.advance(1us);  // Lest the flood overflow the driver's ring instead.
    }
    EXPECT_EQ(served(), each.served) << each.command;
    each.request();
    // Once the flood has been worked off, a single request is served again, which shows that the
    // limit applies to waiting requests and not to the total.
    EXPECT_EQ(served(), 1) << each.command;
  }
}

TEST_F(RequestTest, AConfigurationIsAskedForByItsPositionWhateverIndexItClaims) {
  entity_->remoteModel()->configurations().back()->setDescriptorIndex(7);
  entity_->createLocalModel();
  // The rebuilt model needs the twin's ID again, as a twin without an ID is sent no commands.
  entity_->localModel()->setEntityID(twinID_);
  remote_->requestChangeConfigurationTo(2);
  finish();
  EXPECT_THAT(configurations(), ElementsAre(2, 1, 2, 1));
}

// Each request, cut short after so many milliseconds on a network with a round trip of two.
class InterruptedRequestTest : public RequestTest, public testing::WithParamInterface<std::tuple<AEMCommandType, int>> {
 protected:
  // The assertion at the end makes sure that something was under way when the test cuts in. If it
  // fails, it ends only this function and not the test that called it.
  void begin() {
    const auto [command, milliseconds] = GetParam();
    network_.setConditions({.delay = 1ms});
    if (command == AEMCommandType::SetSamplingRate) twin_->requestSetAudioUnit(0, Rate(96000));
    if (command == AEMCommandType::SetClockSource) twin_->requestSetClockDomain(0, 1);
    if (command == AEMCommandType::SetConfiguration) twin_->requestChangeConfigurationTo(1);
    clock_.advance(std::chrono::milliseconds(milliseconds));
    ASSERT_THAT(commands(), testing::Not(IsEmpty()));
  }
};

TEST_P(InterruptedRequestTest, RemovingTheInterfaceHangsNothing) {
  begin();
  network_.removeInterface("host");
  clock_.advance(30s);
  EXPECT_THAT(controller_->availableEntities(), IsEmpty());
  EXPECT_FALSE(twin_->isPublished());
  EXPECT_FALSE(entity_->connectAllStreams());
  // The exchange empties `entity_`, and the strong pointer it returns dies with the statement. The
  // handle then expires only if neither the controller nor an unfinished request still holds it.
  const std::weak_ptr handle = std::exchange(entity_, nullptr);
  EXPECT_TRUE(handle.expired());
}

// The handle and the controller are given up in the middle of a request. Thirty seconds leave time
// for the commands in flight to be answered or time out, after which nothing may keep either
// object alive.
TEST_P(InterruptedRequestTest, ReleasingTheControllerHangsNothing) {
  begin();
  const std::weak_ptr handle = std::exchange(entity_, nullptr);
  const std::weak_ptr controller = std::exchange(controller_, nullptr);
  clock_.advance(30s);
  EXPECT_TRUE(controller.expired());
  EXPECT_TRUE(handle.expired());
}

// Three requests at three moments make nine cases. Odd numbers of milliseconds fall between the
// ends of the two-millisecond round trips, each at a later stage of the request.
INSTANTIATE_TEST_SUITE_P(Requests, InterruptedRequestTest,
                         testing::Combine(testing::Values(AEMCommandType::SetSamplingRate,
                                                          AEMCommandType::SetClockSource,
                                                          AEMCommandType::SetConfiguration),
                                          testing::Values(1, 3, 5)));

}  // namespace
}  // namespace kelvane::test
