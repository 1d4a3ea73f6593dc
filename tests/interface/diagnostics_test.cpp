/*
 * Checks the text of the diagnostic descriptions, both for a busy interface and for services whose
 * properties are missing or malformed. The first test asks interface a_ for its services,
 * registers a talker, creates streams and injects a frame, then compares the whole indented tree.
 * The second publishes services with chosen properties through DriverFaults, to bring out the
 * wording used for values that cannot be read or have no name. The order of the setup matters in
 * the first test, since the tree shows the state reached by the end.
 */
#include <unistd.h>

#include "kelvane/interface/maap.h"
#include "kelvane/interface/msrp_listener.h"
#include "kelvane/interface/msrp_talker.h"
#include "kelvane/interface/mvrp.h"
#include "kelvane/interface/stream.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/platform/abi/network.h"
#include "tests/interface/two_stations.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using Diagnostics = TwoStations;

TEST_F(Diagnostics, DescribeABusyInterface) {
  a_->entityDiscovery();
  // The arguments after the address return in the talker section in the same order: VLAN 2, frame
  // size 224, 1 interval frame, priority 3, rank 1 and latency 125000.
  ASSERT_TRUE(a_->msrpTalker()->registerStreamID(kStreamID, kStreamAddress, 2, 224, 1, 3, 1, 125'000));
  a_->mvrp();
  a_->maap();
  const auto manager = a_->streamingManager();
  // VLAN 2 and priority 3 belong to the output side. The last argument is the bandwidth, which
  // appears alone as the registered 17088000.
  ASSERT_TRUE(manager->createUserSpaceOutputStreamWithID(kStreamID, 2, 3, kStreamAddress, 8, 24, 200, 17'088'000));
  // VLAN 5 and priority 2 differ from the output stream's values, so the receive queue in the text
  // can only have taken them from here. This stream is not started and reads "Is Streaming: NO".
  ASSERT_TRUE(manager->createUserSpaceInputStreamWithID(0x0200000000990000, 5, 2, kStreamAddress, 8, 24, 200));
  // Counts as allocated but not as registered bandwidth: 17088000 + 1000000 gives the 18088000 in
  // the text.
  ASSERT_TRUE(manager->allocateBandwidth(1'000'000, kStreamID + 1));
  a_->linkLayerPort();
  // Opens the output stream created above by its ID; starting it is what turns its "Is Streaming"
  // to YES.
  const auto output = AVBOutputStream::create(kStreamID, kStreamAddress, 2, 3, "mem0");
  ASSERT_TRUE(output->startStreaming());
  // Gives the local attributes time to be announced before the frame comes in; they are expected
  // to be Quiet Active.
  clock_.advance(2500ms);
  // Carries the talker's own stream ID and the bytes 06 03 0002. They come back as a remote
  // listener that is Ready, and as a remote domain with traffic class 6, PCP 3 and VLAN 2.
  inject(
      "0180c200000e 0200000000ff 22ea 00 03 08 000e 0001 0200001234560001 24 80 0000  04 04 0009 0001 06030002 24 0000 "
      "0000");

  // Both streams belong to this process, so its ID is spliced into the expected text twice.
  const std::string pid = std::to_string(getpid());
  // The comparison is exact, down to the space after "Attributes:" at the end of a line. The
  // literals are split right after such spaces, so keep them when editing.
  EXPECT_EQ(AVBInterface::diagnosticDescriptionForService(findService(abi::interfaceMatching("mem0")), ">"),
            R"(>+KSEthernetInterface
>    Interface has AVB Enabled
>    Interface: mem0
>    Wants MSRP: YES
>    Wants MVRP: YES
>    Wants ADP: YES
>    Wants ACMP: NO
>    Wants AECP: NO
>    Wants MAAP: YES
>    |+KSChronelEthernetInterfaceAdapter
>    |    Interface: mem0
>    |    |+KSAVBRealtimeTransmitQueue
>    |    |    Realtime Multicast Allowed: YES
>    |    |    Can Transmit Frames: YES
>    |    |    Queue Index: 0
>    |    |    |+KSAVBOutputUserSpaceStream
>    |    |    |    Stream ID: 0x0200001234560001
>    |    |    |    pid: )" +
                pid + R"(
>    |    |    |    Is Streaming: YES
>    |    |    |    Source MAC: 02:00:00:12:34:56
>    |    |    |    Output Frames: YES
>    |    |    |    EtherType: 0x22f0
>    |    |+KSAVBInterfaceStreamManager
>    |    |    Current Link Bandwidth: 1000000000
>    |    |    Maximum Link Bandwidth: 750000000
>    |    |    Allocated Link Bandwidth: 18088000
>    |    |    Registered Link Bandwidth: 17088000
>    |    |+KSAVBRealtimeReceiveQueue
>    |    |    Configured: YES
>    |    |    EtherType: 0x22f0
>    |    |    VLAN ID: 5
>    |    |    Priority Code Point: 2
>    |    |    |+KSAVBInputUserSpaceStream
>    |    |    |    Stream ID: 0x0200000000990000
>    |    |    |    pid: )" +
                pid +
                R"(
>    |    |    |    Is Streaming: NO
>    |    |+KSChronelEthernetPort
>    |    |    Port Number: 1
>    |    |    AS Capable: NO
>    |    |    Propagation Delay: 0
>    |+KSAVB17221EntityDiscovery
>    |    Interface: mem0
>    |    Entities:
>    |+KSMSRPDomain
>    |    MSRP Capable: YES
>    |    Class A PCP: 3
>    |    Class A VLAN ID: 2
>    |    Class B PCP: 2
>    |    Class B VLAN ID: 2
>    |    Local Attributes: )"
                R"(
>    |        Traffic Class: 5
>    |            PCP: 2
>    |            VLAN ID: 2
>    |            Registrar State: Empty
>    |            Applicant State: Quiet Active
>    |        Traffic Class: 6
>    |            PCP: 3
>    |            VLAN ID: 2
>    |            Registrar State: In
>    |            Applicant State: Quiet Active
>    |    Remote Attributes: )"
                R"(
>    |        Traffic Class: 6
>    |            PCP: 3
>    |            VLAN ID: 2
>    |            Registrar State: In
>    |            Applicant State: Quiet Active
>    |+KSMSRPTalker
>    |    Local Attributes: )"
                R"(
>    |        Stream ID: 0x0200001234560001
>    |            Destination MAC: 91:e0:f0:00:12:34
>    |            VLAN ID: 2
>    |            Max Frame Size: 224
>    |            Max Interval Frames: 1
>    |            Priority: 3
>    |            Rank: 1
>    |            Accumulated Latency: 125000
>    |            Failure Bridge ID: 0x0000000000000000
>    |            Failure Code: 0
>    |            Registrar State: Empty
>    |            Applicant State: Quiet Active
>    |    Remote Attributes: )"
                R"(
>    |+KSMSRPListener
>    |    Local Attributes: )"
                R"(
>    |    Remote Attributes: )"
                R"(
>    |        Stream ID: 0x0200001234560001
>    |            Four Pack: Ready
>    |            Registrar State: In
>    |            Applicant State: Very Anxious Observer
>    |+KSMVRP
>    |    Local Attributes: )"
                R"(
>    |        VLAN ID: 2
>    |            Registrar State: Empty
>    |            Applicant State: Quiet Active
>    |    Remote Attributes: )"
                R"(
)");
}

TEST_F(Diagnostics, SayWhatCannotBeRead) {
  DriverFaults faults;
  // A negative index can be read and is printed as it is, unlike the two properties left out here.
  const ServiceHandle queue = faults.publish({"Queue"}, Plist::Dictionary{{"QueueIndex", -1}});
  // This child has a name but no stream class, and the expected tree passes over it.
  faults.publish({"Stranger"}, {}, queue);
  // Five bytes are one short of a MAC address, which gives "Value is incorrect length" rather than
  // the wording for a missing property. The pid is printed without a check that such a process
  // exists.
  faults.publish({"Stream", "KSAVBOutputStream"}, Plist::Dictionary{{"pid", 4'000'000}, {"Source MAC", Bytes(5)}},
                 queue);
  EXPECT_EQ(AVBInterface::diagnosticDescriptionForTransmitQueueService(queue, ""), R"(+Queue
    Realtime Multicast Allowed: Could not read property
    Can Transmit Frames: Could not read property
    Queue Index: -1
    |+Stream
    |    Stream ID: Could not read property
    |    pid: 4000000
    |    Is Streaming: Could not read property
    |    Source MAC: Value is incorrect length
    |    Output Frames: Could not read property
    |    EtherType: Could not read property
)");
  // The function called decides the layout, not the class of the service: the same queue is
  // described here with the fields of an interface.
  EXPECT_TRUE(AVBInterface::diagnosticDescriptionForService(queue, "").starts_with(
      "+Queue\n    Interface: Could not read property\n"));

  // Both numbers lie outside the named values and are printed as "Unknown (4)" and "Unknown (12)".
  // Fields missing inside an attribute fall back to defaults, a zero stream ID and the registrar
  // state In, whereas a missing list is reported as unreadable.
  const Plist attribute = Plist::Dictionary{{"FourPack", 4}, {"ApplicantState", 12}};
  const ServiceHandle listener =
      faults.publish({"Listener"}, Plist::Dictionary{{"Local Attributes", Plist::Array{attribute}}});
  EXPECT_EQ(AVBMSRPListener::diagnosticDescriptionForService(listener, ""),
            "+Listener\n    Local Attributes: "
            R"(
        Stream ID: 0x0000000000000000
            Four Pack: Unknown (4)
            Registrar State: In
            Applicant State: Unknown (12)
    Remote Attributes: Could not read property
)");
}

}  // namespace
}  // namespace kelvane::test
