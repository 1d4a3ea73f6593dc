/*
 * Follows entities as they appear and vanish among separate processes, two on one end of a veth
 * pair and one on the other. Each process prints the additions and removals it is told of, and the
 * test reads these in step with starting and stopping processes. Afterwards it checks the captured
 * ADP frames through tshark. Starting order matters: a later process must learn of an earlier
 * entity by asking.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/interface/hardware_interface.h"
#include "tests/support/capture.h"
#include "tests/support/discovery_reporter.h"
#include "tests/support/wire.h"

namespace kelvane::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

// Advertises an entity, and says which others come and go. Its entity lives so long that only an answer to a discover
// makes it known to a later station.
const Peer kDiscoverer("discoverer", [](const Arguments& arguments) {
  enableAVMode(arguments[0]);
  const auto reporter = std::make_shared<DiscoveryReporter>([](const std::string& report, const auto& record) {
    // Updates would land between the lines that the test reads one by one.
    if (report.starts_with("update")) return;
    say("%s at %s", report.c_str(), record->macAddresses().front().stringRepresentation().c_str());
  });
  const auto interface = AVBEthernetInterface::create(arguments[0]);
  const auto discovery = interface->entityDiscovery();
  const auto entity = sampleLocalEntity(*scanHex64(arguments[1]));
  // tshark shows this as 31, because the field on the wire counts units of two seconds.
  entity->setTimeToLive(62);
  if (!discovery || !discovery->addLocalEntity(*entity)) return 1;
  discovery->setDiscoveryDelegate(reporter);
  discovery->primeIterators();
  // Holds the process, and with it the advertised entity, until the test ends it. The interface
  // and discovery are destroyed on return.
  hear();
  return 0;
});

class DiscoveryOnTheWireTest : public WireTest {};

TEST_F(DiscoveryOnTheWireTest, ProcessesFindEachOtherAndTsharkUnderstandsThem) {
  const Wire wire;
  Capture capture(wire.b, Wire::kInterfaceB);
  ChildProcess first = kDiscoverer.start(wire.a, {Wire::kInterfaceA, "a1"});
  // Waiting for this line ensures that a1 is already advertised when the second process starts.
  EXPECT_EQ(first.readLine(), "add local a1 at 02:00:00:00:00:0a");
  ChildProcess second = kDiscoverer.start(wire.b, {Wire::kInterfaceB, "b1"});
  EXPECT_EQ(second.readLine(), "add local b1 at 02:00:00:00:00:0b");
  EXPECT_EQ(second.readLine(), "add remote a1 at 02:00:00:00:00:0a");
  EXPECT_EQ(first.readLine(), "add remote b1 at 02:00:00:00:00:0b");

  // To another process on the same interface, an entity is as remote as any.
  ChildProcess neighbour = kDiscoverer.start(wire.a, {Wire::kInterfaceA, "a2"});
  EXPECT_EQ(first.readLine(), "add remote a2 at 02:00:00:00:00:0a");
  // Skips other lines, since this process also hears of b1 and the two answers may come in either
  // order.
  EXPECT_TRUE(neighbour.waitForLine("add remote a1 at 02:00:00:00:00:0a"));
  EXPECT_EQ(second.readLine(), "add remote a2 at 02:00:00:00:00:0a");

  // Only the first process ends here. The others run on during the checks below, so the capture
  // holds a single departure.
  EXPECT_EQ(first.finish(), 0);
  EXPECT_EQ(second.readLine(), "remove remote a1 at 02:00:00:00:00:0a");

  // The limit on the index keeps the number of rows fixed, however many later discover messages a1
  // answers.
  const auto advertised = capture.decode(
      "ieee17221.message_type == 0 && ieee17221.entity_id == 0xa1 && ieee17221.available_index <= 1",
      {"eth.dst", "ieee17221.valid_time", "ieee17221.control_data_length", "ieee17221.entity_model_id",
       "ieee17221.entity_capabilities", "ieee17221.talker_stream_sources", "ieee17221.talker_capabilities",
       "ieee17221.listener_stream_sinks", "ieee17221.listener_capabilities", "ieee17221.controller_capabilities",
       "ieee17221.gptp_grandmaster_id", "ieee17221.association_id"});
  // Each() also holds for an empty list, so the size is checked separately.
  EXPECT_EQ(advertised.size(), 2);
  EXPECT_THAT(advertised, Each("91:e0:f0:01:00:00 31 56 0x1112131415161718 0x0000c588 2 0x4001 3 0x4801 0x00000001 "
                               "0x2122232425262728 0x3132333435363738"));
  EXPECT_THAT(capture.decode("ieee17221.message_type == 1", {"ieee17221.entity_id", "ieee17221.valid_time"}),
              ElementsAre("0x00000000000000a1 0"));
  // Entity ID zero in a discover message asks all entities to answer.
  EXPECT_THAT(capture.decode("ieee17221.message_type == 2", {"eth.src", "ieee17221.entity_id"}),
              Contains("02:00:00:00:00:0b 0x0000000000000000"));
  EXPECT_THAT(capture.malformed(), IsEmpty());
}

}  // namespace
}  // namespace kelvane::test
