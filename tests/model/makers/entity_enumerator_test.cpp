/*
 * Checks how a peer's tree of descriptors is read into an entity model. A scripted peer serves the
 * sample model, and tests patch its descriptors, delay, drop or refuse its answers, then compare
 * the resulting model, the reads sent and the log. Enumeration first runs a fast pass with up to
 * eight reads in flight and, if that fails, a slow pass with one at a time. Many expected counts
 * are therefore for two passes.
 */
#include "kelvane/model/makers/entity_enumerator.h"

#include <atomic>
#include <set>

#include "kelvane/model/model.h"
#include "kelvane/protocol/aem_payloads.h"
#include "tests/support/controller_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum DescriptorType;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Compared letter by letter with what is logged, so these must change together with the
// enumerator's messages.
constexpr const char* kFallback = "Entity 0x0011223344556677 fast enumeartion failed, falling back to slow enumeration";
constexpr const char* kGivenUp = "Entity 0x0011223344556677 slow enumeartion failed";

// For read commands only, since the decoded payload is used without a check.
DescriptorType requestedType(const ScriptedEntity::AEM& command) {
  return aem::decode<aem::ReadDescriptor>(command.commandSpecificData())->target.type;
}

class EnumeratorTest : public ControllerTest {
 protected:
  EnumeratorTest() {
    start();
    entity_->makeFirstInterfaceActive();
  }

  std::shared_ptr<AVB17221AEMEntity> read() {
    return AVB17221AEMEntity::entityWithAVBEntity(entity_->activeEntity(), entity_->activeInterface(), 0xC0);
  }

  // Takes the commands out of the peer, so a second call returns just those sent since the first.
  // Each payload holds the configuration, two zero bytes, the type and the index.
  std::vector<Bytes> reads() {
    std::vector<Bytes> payloads;
    for (const auto& command : peer_.takeAEMCommands()) payloads.push_back(command.commandSpecificData());
    return payloads;
  }

  // Has the peer serve one of its descriptors with `bytes` written over it from `offset` on.
  void patch(std::uint16_t configuration, DescriptorType type, std::size_t offset, const Bytes& bytes) {
    // Starts from the sample model and not from what the peer now serves, so a second patch of the
    // same descriptor undoes the first. It serves index 0 only. Writing past the end lengthens the
    // descriptor, and a short patch never cuts it.
    Bytes descriptor = model_->objectOfType(type, 0, configuration)->descriptorData();
    descriptor.resize(std::max(descriptor.size(), offset + bytes.size()));
    std::ranges::copy(bytes, descriptor.begin() + static_cast<std::ptrdiff_t>(offset));
    peer_.setDescriptor(configuration, type, 0, descriptor);
  }
};

TEST_F(EnumeratorTest, ReadsEveryTypeOfDescriptorOnceWithEightInFlight) {
  // Without a delay the answers could come back before the next reads go out, and the peak would
  // not show the limit of eight.
  peer_.setDelay(1ms);
  const auto model = read();
  ASSERT_TRUE(model);
  EXPECT_EQ(wireForms(model), wireForms(model_));
  EXPECT_EQ(peer_.takePeakInFlight(), 8);
  EXPECT_THAT(log_.lines(), IsEmpty());

  std::set<DescriptorType> types;
  for (const auto& object : allDescriptors(model)) types.insert(object->descriptorType());
  EXPECT_EQ(types.size(), 38);

  const auto payloads = reads();
  // Equal wire forms would not reveal a descriptor that was read twice, but the number of reads
  // does.
  EXPECT_EQ(payloads.size(), allDescriptors(model_).size());
  // The entity comes first, then both configurations, before anything below them.
  EXPECT_THAT(std::span(payloads).first(3),
              ElementsAre(hex("0000 0000 0000 0000"), hex("0000 0000 0001 0000"), hex("0000 0000 0001 0001")));
  // A matrix's signals, a video cluster and the last control, deep inside units of index 0.
  for (const char* nested : {"0001 0000 001e 0000", "0001 0000 0015 0000", "0001 0000 001a 0005"}) {
    EXPECT_THAT(payloads, Contains(hex(nested)));
  }
  EXPECT_EQ(model->objectOfType(MatrixSignal, 0, 1)->configurationIndex(), 1);
}

TEST_F(EnumeratorTest, FollowsTheOrderOfTheDescriptorCountsAndSkipsTypesThatAConfigurationCannotHold) {
  patch(0, Entity, 308, hex("0001"));
  // Four pairs of type and count follow the offset 0x004a. Type 0x000d is refused with a log line
  // and 0x0028 is passed over silently, so neither is read. The two of type 0x000a are read in
  // turn.
  patch(0, Configuration, 70, hex("0004 004a  0024 0001  000d 0001  0028 0001  000a 0002"));
  const auto model = read();
  ASSERT_TRUE(model);
  EXPECT_THAT(reads(), ElementsAre(hex("0000 0000 0000 0000"), hex("0000 0000 0001 0000"), hex("0000 0000 0024 0000"),
                                   hex("0000 0000 000a 0000"), hex("0000 0000 000a 0001")));
  EXPECT_THAT(log_.lines(), ElementsAre("Configuration 0x0000 descriptor counts has a descriptor with an unsupported "
                                        "type (0x000d) for entity 0x0011223344556677."));
}

TEST_F(EnumeratorTest, ReadsAStreamPortsClustersThenItsMapsThenItsControls) {
  // The input port takes both clusters and both maps of the unit, and the configuration's control.
  patch(0, StreamPortInput, 8, hex("0001 0000  0002 0000  0002 0000"));
  ASSERT_TRUE(read());
  std::vector<Bytes> leaves;
  for (const Bytes& payload : reads()) {
    const auto type = aem::decode<aem::ReadDescriptor>(payload)->target.type;
    // The second byte is the low half of the configuration index, so this keeps the reads of
    // configuration 0. A descriptor named by two parents is read for each of them, which is why
    // control 0, cluster 1 and map 1 appear twice below.
    if (payload[1] == 0 && (type == AudioCluster || type == AudioMap || type == Control)) leaves.push_back(payload);
  }
  EXPECT_THAT(leaves, ElementsAre(hex("0000 0000 001a 0000"),  // The configuration's own control.
                                  hex("0000 0000 0014 0000"), hex("0000 0000 0014 0001"), hex("0000 0000 0017 0000"),
                                  hex("0000 0000 0017 0001"), hex("0000 0000 001a 0000"),    // The input port.
                                  hex("0000 0000 0014 0001"), hex("0000 0000 0017 0001")));  // The output port.
}

TEST_F(EnumeratorTest, KeepsIndexesAsRead) {
  // Two strings from base 0xfffe take the last two indexes that 16 bits can hold. A base one
  // higher would run past the end, as a later test checks.
  patch(0, Locale, 68, hex("0002 fffe"));
  peer_.setDescriptor(0, Strings, 0xfffe, hex("000d fffe 00*448"));
  peer_.setDescriptor(0, Strings, 0xffff, hex("000d ffff 00*448"));
  const auto model = read();
  ASSERT_TRUE(model);
  const auto strings = model->configurations()[0]->localizations()[0]->strings();
  ASSERT_EQ(strings.size(), 2);
  EXPECT_EQ(strings[0]->descriptorIndex(), 0xfffe);
  EXPECT_EQ(strings[1]->descriptorIndex(), 0xffff);
}

TEST_F(EnumeratorTest, FallsBackToOneReadAtATimeForAPeerThatDropsPipelinedOnes) {
  peer_.setDelay(1ms);
  // The peer now serves one read at a time and drops the others, so the fast pass must fail and
  // the slow one must succeed.
  peer_.setCapacity(1);
  EXPECT_EQ(wireForms(read()), wireForms(model_));
  EXPECT_EQ(log_.count(kFallback), 1);
  EXPECT_EQ(log_.count(kGivenUp), 0);
  EXPECT_GT(log_.count("from entity 0x0011223344556677 with error 0xe00002d6"), 0);
}

TEST_F(EnumeratorTest, AFailureThatEndsLateDoesNotDisturbTheSlowPass) {
  // In the fast pass one read is refused at once, while the one before it is left to time out.
  int passes = 0;
  peer_.onAEM([&](const auto& command, auto& response) {
    const DescriptorType type = requestedType(command);
    // Each pass begins by reading the entity, so counting those reads tells which pass is running.
    passes += type == Entity ? 1 : 0;
    if (passes == 1 && type == StreamInput) response.setStatus(AECPStatus::NoResources);
    // Returning false leaves the read unanswered. The audio unit's read from the first pass thus
    // times out while the slow pass is already at work, and must not be taken for a failure of
    // that pass.
    return passes > 1 || type != AudioUnit;
  });
  EXPECT_EQ(wireForms(read()), wireForms(model_));
  EXPECT_EQ(log_.count("Failed to read descriptor type 0x0005 id 0x0000 of configuration 0x0000 from entity "
                       "0x0011223344556677 with message status 0x08"),
            1);
  EXPECT_EQ(log_.count(kFallback), 1);
}

TEST_F(EnumeratorTest, GivesNoModelForABadEntityDescriptor) {
  Bytes oneShort = model_->descriptorData();
  oneShort.pop_back();
  // Cut to two bytes, one byte short, and of full length but with the wrong type at the front.
  for (const Bytes& descriptor : {hex("0000"), oneShort, hex("0001 0000 00*308")}) {
    // Hides nothing from the fixture but starts empty for each descriptor, so the four lines
    // expected below belong to this case alone.
    const LogCapture log;
    peer_.setDescriptor(0, Entity, 0, descriptor);
    EXPECT_FALSE(read());
    EXPECT_THAT(log.lines(), ElementsAre("Could not parse ENTITY descriptor.", kFallback,
                                         "Could not parse ENTITY descriptor.", kGivenUp));
  }
  // This time the reply as a whole is cut to two bytes, not just the descriptor inside it.
  peer_.onAEM([](const auto&, auto& response) {
    response.setCommandSpecificData(hex("0000"));
    return true;
  });
  EXPECT_FALSE(read());
}

TEST_F(EnumeratorTest, StopsSendingOnceAPassHasFailed) {
  // Claims 65,535 configurations of which the peer has few. The first one missing must stop the
  // pass, or thousands of further reads would go out.
  patch(0, Entity, 308, hex("ffff"));
  EXPECT_FALSE(read());
  EXPECT_LT(reads().size(), 20);
  EXPECT_EQ(log_.count(kGivenUp), 1);
}

TEST_F(EnumeratorTest, RefusesCountsBeyondWhatAModelCanHold) {
  patch(0, Entity, 308, hex("0001"));
  // Two strings from 0xffff would need index 0x10000. The range is refused as a whole, so not even
  // the valid 0xffff is read.
  patch(0, Locale, 68, hex("0002 ffff"));
  EXPECT_FALSE(read());
  EXPECT_THAT(reads(), testing::Not(Contains(hex("0000 0000 000d ffff"))));

  // With the entity and the configuration, one more than 262,144.
  patch(0, Configuration, 70, hex("0005 004a  0005 ffff  0006 ffff  0007 ffff  0008 ffff  0009 0003"));
  EXPECT_FALSE(read());
  // The entity and the configuration, once in each pass: the counts are checked before anything
  // they name is requested. The log count of 4 below covers both models, twice each.
  EXPECT_EQ(reads().size(), 4);
  EXPECT_EQ(log_.count("names more descriptors than a model can hold"), 4);
}

// An object of the registry's class for its type, counted as it is made.
std::atomic<std::size_t> descriptorsMade = 0;
template <class T>
struct Counted : T {
  Counted() { ++descriptorsMade; }
};

TEST_F(EnumeratorTest, MakesADescriptorOnlyWhenItsReadGoesOut) {
  // Keeps the present factories, because the registry is shared by all tests and has to be put
  // back afterwards.
  const std::pair<DescriptorType, AVB17221AEMModelObject::Factory> registered[] = {
      {Control, AVB17221AEMModelObject::classForDescriptorType(Control)},
      {Mixer, AVB17221AEMModelObject::classForDescriptorType(Mixer)},
      {Matrix, AVB17221AEMModelObject::classForDescriptorType(Matrix)},
      {ControlBlock, AVB17221AEMModelObject::classForDescriptorType(ControlBlock)},
  };
  AVB17221AEMModelObject::setClass<Counted<AVB17221AEMControl>>(Control);
  AVB17221AEMModelObject::setClass<Counted<AVB17221AEMMixer>>(Mixer);
  AVB17221AEMModelObject::setClass<Counted<AVB17221AEMMatrix>>(Matrix);
  AVB17221AEMModelObject::setClass<Counted<AVB17221AEMControlBlock>>(ControlBlock);

  // As many as a model may hold, and none of them answered.
  patch(0, Entity, 308, hex("0001"));
  // Four times 65,535, with the entity and the configuration, is 262,142 and so just within the
  // limit. Making every object in advance would show up as a count far above the number of reads.
  patch(0, Configuration, 70, hex("0004 004a  001a ffff  001c ffff  001d ffff  0025 ffff"));
  // Answers the entity and configuration reads and leaves all others to time out.
  peer_.onAEM([](const auto& command, auto&) { return requestedType(command) <= Configuration; });
  EXPECT_FALSE(read());
  for (const auto& [type, factory] : registered) AVB17221AEMModelObject::setClass(factory, type);

  const std::size_t sent = reads().size();
  EXPECT_LE(descriptorsMade, sent);
  // Shows that the counting classes were really used, as the check above would also hold for zero.
  EXPECT_GT(descriptorsMade, 0);
}

TEST_F(EnumeratorTest, GivesUpOnAPeerThatVanishes) {
  peer_.onAEM([&](const auto& command, auto&) {
    // Once silent, the peer stays so, and the slow pass does not even get its entity.
    if (requestedType(command) == AudioUnit) peer_.setSilent(true);
    return true;
  });
  const Duration before = clock_.elapsed();
  EXPECT_FALSE(read());
  EXPECT_EQ(clock_.elapsed() - before, 1s);  // One timeout, with its resend, for each pass.
  EXPECT_EQ(log_.count(kGivenUp), 1);
}

TEST_F(EnumeratorTest, GivesUpWhenTheInterfaceGoes) {
  peer_.setDelay(1ms);
  // Has to be scheduled before read(), which returns only when enumeration has ended. With answers
  // taking 1 ms, the interface goes while reads are still under way.
  Queue::global().asyncAfter(3ms, [&] { network_.removeInterface("mem0"); });
  EXPECT_FALSE(read());
  EXPECT_EQ(log_.count(kGivenUp), 1);
}

TEST_F(EnumeratorTest, KeepsAnUnparsableDescriptorInItsPlace) {
  // Bad bytes below the entity do not fail the pass: the object keeps its place with nothing
  // filled in. Here the type and index in the bytes are both wrong, and the log names the type
  // found in them. The stream port cut to its type is not logged at all.
  peer_.setDescriptor(1, ClockSource, 1, hex("0024 0007 00*80"));
  peer_.setDescriptor(1, StreamPortInput, 1, hex("000e"));
  // The right class, but the other direction.
  patch(1, JackInput, 0, hex("0008"));
  const auto model = read();
  ASSERT_TRUE(model);
  EXPECT_THAT(log_.lines(),
              ElementsAre("Could not parse JACK_INPUT or JACKT_OUTPUT descriptor.",
                          "Could not parse " + model->localizedNameForDescriptorType(ClockDomain) + " descriptor."));

  EXPECT_EQ(model->objectOfType(ClockSource, 1, 1), model->configurations()[1]->clockSources()[1]);
  EXPECT_TRUE(model->objectOfType<AVB17221AEMStreamPort>(StreamPortInput, 1, 1)->clusters().empty());
  const auto jack = model->objectOfType<AVB17221AEMJack>(JackInput, 0, 1);
  ASSERT_TRUE(jack);
  EXPECT_EQ(jack->objectName(), std::nullopt);
  EXPECT_TRUE(jack->controls().empty());
}

TEST_F(EnumeratorTest, LeavesOutAContainerWhoseRegisteredClassIsNone) {
  const auto registered = AVB17221AEMModelObject::classForDescriptorType(Matrix);
  // Registers a class that cannot hold a matrix. The matrix is then left out and logged, while the
  // rest of the model is still read.
  AVB17221AEMModelObject::setClass<AVB17221AEMLocale>(Matrix);
  const auto model = read();
  // Restored before the ASSERT, which could otherwise leave the wrong class registered for later
  // tests.
  AVB17221AEMModelObject::setClass(registered, Matrix);
  ASSERT_TRUE(model);
  EXPECT_FALSE(model->objectOfType(Matrix, 0, 1));
  EXPECT_THAT(log_.lines(), ElementsAre("Trying to assign an MATRIX descriptor to an AVB17221AEMLocale object"));
}

TEST_F(EnumeratorTest, SendsNothingWithoutARecordAnInterfaceOrAnAddress) {
  const auto enumerateEntity = AVB17221AEMEntityEnumerator::enumerateEntity;
  EXPECT_FALSE(enumerateEntity(nullptr, entity_->activeInterface(), 0xC0));
  EXPECT_FALSE(enumerateEntity(entity_->activeEntity(), nullptr, 0xC0));
  // A new record has no address to send to.
  EXPECT_FALSE(enumerateEntity(std::make_shared<AVB17221Entity>(), entity_->activeInterface(), 0xC0));
  EXPECT_THAT(reads(), IsEmpty());
  EXPECT_THAT(log_.lines(), IsEmpty());
}

}  // namespace
}  // namespace kelvane::test
