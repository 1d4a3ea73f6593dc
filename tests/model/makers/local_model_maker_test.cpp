/*
 * Checks the local twin that is made to face a remote entity: remote outputs become local inputs,
 * remote inputs become local outputs, and a two-way mapping links the places of both models. Small
 * functions build remote models as plists, and mirror() makes the twin and checks the rules that
 * every twin must keep. Each test then looks at its own details through local(), count() and
 * twinsOf(). The last tests use very large and randomly damaged models.
 */
#include "kelvane/model/makers/local_model_maker.h"

#include <array>
#include <random>

#include "kelvane/platform/time_sync.h"
#include "tests/model/makers/maker_test.h"

namespace kelvane {

// GoogleTest finds this by the namespace of its argument, so it has to stay in `kelvane` and
// outside the test namespaces. A place prints as configuration, type and index, such as
// 0x0000:0x0006:0x0001.
void PrintTo(const AVB17221AEMLocalRemoteMapping& place, std::ostream* out) { *out << place.key(); }

namespace test {
namespace {

using enum DescriptorType;
using Maker = AVB17221AEMLocalModelMaker;
using Place = AVB17221AEMLocalRemoteMapping;
using Array = Plist::Array;
using Dictionary = Plist::Dictionary;
using Entry = std::array<std::uint16_t, 4>;  // Stream, stream channel, cluster offset, cluster channel.
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

// The same address as the default interface in configuration(), which is how the maker knows which
// interface faces the host.
constexpr auto kRemoteAddress = AVBMACAddress::fromInteger(0x020000000001);
// Used below as a format that the twin cannot take over, so a stream with nothing else loses its
// twin.
constexpr std::uint64_t kAAF = 0x0205021800806000;
constexpr std::uint64_t kUpToEightChannels = 0x00a0020860000800;
constexpr std::uint64_t kTwoChannels = 0x00a0020240000200;
constexpr std::uint64_t kVGAVideo = 0x0204;
constexpr int kInternal = 0, kExternal = 1, kFromStream = 2;

// The pieces of a remote model.

template <class T>
Plist list(std::initializer_list<T> elements) {
  return Array(elements.begin(), elements.end());
}

Plist one(Plist element) { return Array(1, std::move(element)); }

// Takes the entry by value, so one plist can be varied several times without changing the
// original.
Plist with(Plist entry, std::string_view key, Plist value) {
  entry.set(key, std::move(value));
  return entry;
}

Plist rate(int hertz, int pull = 0) { return Dictionary{{"pull", pull}, {"base_frequency", hertz}}; }

Plist cluster(const std::string& name, int channels = 1, int format = 0x40) {
  return Dictionary{{"object_name", name}, {"channel_count", channels}, {"format", format}};
}

// Each entry says which channel of which stream feeds which channel of a cluster. Cluster offsets
// count from the port's own first cluster, so {1, 5, 1, 0} joins channel 5 of stream 1 to the
// port's second cluster.
Plist audioMap(std::initializer_list<Entry> entries) {
  Array mappings;
  for (const auto& [stream, channel, offset, clusterChannel] : entries) {
    mappings.emplace_back(Dictionary{{"stream_index", stream},
                                     {"stream_channel", channel},
                                     {"cluster_offset", offset},
                                     {"cluster_channel", clusterChannel}});
  }
  return Dictionary{{"audio_mapping", mappings}};
}

Plist port(std::initializer_list<Plist> clusters, std::initializer_list<Plist> maps) {
  return Dictionary{{"clusters", list(clusters)}, {"maps", list(maps)}};
}

// Two mono clusters of one format on channels 0 and 1 of a stream. This is the shape that the twin
// merges into a single cluster with two channels.
Plist stereoPort(std::uint16_t stream, const std::string& left = "Left", const std::string& right = "Right") {
  return port({cluster(left), cluster(right)}, {audioMap({{stream, 0, 0, 0}, {stream, 1, 1, 0}})});
}

// Output ports come first because most tests face a talker. The current rate of 44100 and the
// pulled 48000 do not survive in a twin, so a unit left as built here has to get a new current
// rate.
Plist audioUnit(std::initializer_list<Plist> outputPorts, std::initializer_list<Plist> inputPorts = {}) {
  return Dictionary{{"current_sampling_rate", rate(44100)},
                    {"sampling_rates", list({rate(44100), rate(48000, 1), rate(48000), rate(96000)})},
                    {"output_stream_ports", list(outputPorts)},
                    {"input_stream_ports", list(inputPorts)}};
}

/// The first format is the current one.
Plist stream(std::initializer_list<std::uint64_t> formats = {kAM824Format48kHz}) {
  // The list must not be empty, as its first element is read unconditionally.
  return Dictionary{{"current_stream_format", *formats.begin()}, {"stream_formats", list(formats)}};
}

Plist clock(int type, const char* name = "") { return Dictionary{{"clock_source_type", type}, {"object_name", name}}; }

// `current` is the index of a clock source and not a position in `sources`.
Plist domain(std::initializer_list<int> sources, int current) {
  return Dictionary{{"clock_sources", list(sources)}, {"clock_source_index", current}};
}

Plist interface(const char* address) { return Dictionary{{"mac_address", address}}; }

/// `lists`, and where they have none, a clock domain and an interface that faces the host.
Plist configuration(Dictionary lists) {
  lists.emplace("avb_interfaces", one(interface("02:00:00:00:00:01")));
  lists.emplace("clock_domains", one(domain({}, 0)));
  return lists;
}

// The name "Desk" turns up again in the names of the twin's stream clocks.
std::shared_ptr<AVB17221AEMEntity> entity(std::initializer_list<Plist> configurations) {
  return entityFrom(Dictionary{{"entity_name", "Desk"}, {"configurations", list(configurations)}});
}

// Uses the field order of audioMap(), so that expected entries read like the ones a test put in.
std::vector<Entry> entriesOf(const AVB17221AEMAudioMap& map) {
  std::vector<Entry> entries;
  for (const auto& entry : map.mappings()) {
    entries.push_back({entry.streamIndex(), entry.streamChannel(), entry.clusterOffset(), entry.clusterChannel()});
  }
  return entries;
}

// Keeps the remote model beside the twin because the mappings hold places, not objects, and have
// to be looked up in both. Every call of mirror() replaces the two together, so a test may call it
// again.
class LocalModelMakerTest : public MakerTest {
 protected:
  /// Makes the twin, and checks what holds for every twin.
  void mirror(std::shared_ptr<AVB17221AEMEntity> remote) {
    remote_ = std::move(remote);
    twin_ = Maker::localEntityModelForEntityModel(remote_, *interface_, kRemoteAddress);
    expectParentsThroughout(twin_.entity);
    expectMappingsResolve();
    for (const auto& local : twin_.entity->configurations()) {
      expectMapsResolve<AVB17221AEMAudioMap>(*local, AudioMap);
      expectMapsResolve<AVB17221AEMVideoMap>(*local, VideoMap);
      expectClocksResolve(*local);
    }
  }

  void mirror(Dictionary lists) { mirror(entity({configuration(std::move(lists))})); }

  template <class T>
  std::shared_ptr<T> local(DescriptorType type, std::uint16_t index = 0) const {
    // Throws instead of returning null, which ends the test with a message before anything uses
    // the pointer. GoogleTest's ASSERT macros do not work in a function that returns a value.
    auto object = twin_.entity->objectOfType<T>(type, index, 0);
    if (!object) throw std::out_of_range("the twin has no " + Place{0, type, index}.key());
    return object;
  }

  std::size_t count(DescriptorType type) const { return first().allObjectsOfType(type).size(); }
  // Needs a twin with at least one configuration.
  AVB17221AEMConfiguration& first() const { return *twin_.entity->configurations().front(); }

  // Goes from a remote place to the local ones. The result is empty if the remote object was left
  // out, and longer than one where a clock source became several.
  std::vector<Place> twinsOf(Place remote) const {
    const auto places = twin_.mappings.localFor(remote);
    return {places.begin(), places.end()};
  }

  std::shared_ptr<AVB17221AEMEntity> remote_;
  LocalModel twin_;

 private:
  // A place is written configuration, type, index, whereas the lookup takes type, index,
  // configuration.
  static auto resolve(AVB17221AEMEntity& model, const Place& place) {
    return model.objectOfType(place.descriptorType, place.descriptorIndex, place.configurationIndex);
  }

  void expectMappingsResolve() const {
    // A link to an object that was later dropped or renumbered would show up here as a place that
    // finds nothing.
    for (const auto& [local, remotes] : twin_.mappings.localToRemote()) {
      EXPECT_TRUE(resolve(*twin_.entity, local)) << local.key();
      for (const auto& remote : remotes) EXPECT_TRUE(resolve(*remote_, remote)) << remote.key();
    }
    // For the way back it is enough that the first local place is also a key of the forward table,
    // whose entries were resolved above.
    for (const auto& [remote, locals] : twin_.mappings.remoteToLocal()) {
      EXPECT_TRUE(twin_.mappings.localToRemote().contains(locals.front())) << remote.key();
    }
  }

  template <class Map>
  static void expectMapsResolve(AVB17221AEMConfiguration& local, DescriptorType type) {
    for (const auto& map : local.allObjectsOfType(type)) {
      const auto port = std::dynamic_pointer_cast<AVB17221AEMStreamPort>(map->parent());
      // The port's direction decides which list of streams its entries index.
      const auto streams = port->descriptorType() == StreamPortInput ? local.inputStreams() : local.outputStreams();
      const auto entries = dynamic_cast<const Map&>(*map).mappings();
      // A map that lost all its entries must be dropped, not kept empty.
      EXPECT_FALSE(entries.empty());
      for (const auto& entry : entries) {
        EXPECT_LT(entry.streamIndex(), streams.size());
        EXPECT_LT(entry.clusterOffset(), port->numberOfClusters());
      }
    }
  }

  static void expectClocksResolve(const AVB17221AEMConfiguration& local) {
    const auto clocks = local.clockSources();
    for (const auto& clock : clocks) {
      // Other clocks do not use the location index for a stream, so there is nothing to look up.
      if (clock->clockSourceType() != ClockSourceType::InputStream) continue;
      EXPECT_LT(clock->clockSourceLocationIndex(), local.inputStreams().size());
    }
    for (const auto& domain : local.clockDomains()) {
      for (const auto index : domain->clockSources()) EXPECT_LT(index, clocks.size());
      // A domain without sources has no meaningful current index, so just the others are checked.
      EXPECT_TRUE(domain->clockSources().empty() || domain->clockSourceIndex() < clocks.size());
    }
  }
};

TEST_F(LocalModelMakerTest, FacesAStereoTalkerWithOneMergedInput) {
  // The port uses stream 1, and stream 0 has no format the twin can take. The one local stream
  // therefore gets index 0, and every reference to stream 1 has to follow.
  mirror({{"audio_units", one(audioUnit({stereoPort(1)}))},
          {"output_streams", list({stream({kAAF}), with(stream({kUpToEightChannels}), "stream_flags", 0x000b)})}});

  EXPECT_EQ(count(StreamOutput), 0);
  ASSERT_EQ(count(StreamInput), 1);
  const auto input = local<AVB17221AEMStream>(StreamInput);
  // The up-to-eight word loses one bit, 0x20000000, on its way into the twin: 0x60000800 becomes
  // 0x40000800 in the low half.
  EXPECT_THAT(formatWords(*input), ElementsAre(0x00a0020840000800));
  EXPECT_EQ(input->currentFormat()->streamFormat(), 0x00a0020840000800);
  EXPECT_EQ(input->streamFlags(), 0x0002);
  EXPECT_THAT(log_.lines(), ElementsAre("stream 0x0006:0x0000 in config 0x0000 has no supported formats"));

  const auto unit = local<AVB17221AEMAudioUnit>(AudioUnit);
  EXPECT_THAT(unit->samplingRates(), ElementsAre(AVB17221AEMSamplingRate(48000), AVB17221AEMSamplingRate(96000)));
  // The remote unit ran at 44100, which is not kept, so the first rate left becomes the current
  // one.
  EXPECT_EQ(unit->currentSamplingRate().word(), 48000);

  ASSERT_EQ(count(AudioCluster), 1);
  const auto merged = local<AVB17221AEMAudioCluster>(AudioCluster);
  EXPECT_EQ(merged->localizedObjectName(), "Left+Right");
  EXPECT_EQ(merged->channelCount(), 2);
  EXPECT_EQ(merged->signalType(), Invalid);
  // The remote entry {1, 1, 1, 0} becomes {0, 1, 0, 1}: stream 1 is now 0, and the second mono
  // cluster is now channel 1 of the merged one.
  EXPECT_THAT(entriesOf(*local<AVB17221AEMAudioMap>(AudioMap)), ElementsAre(Entry{0, 0, 0, 0}, Entry{0, 1, 0, 1}));

  // Not const, because the subscripts below may insert. The size is therefore checked first, and a
  // key that is missing would appear as an empty list.
  auto dictionary = twin_.mappings.dictionary();
  EXPECT_EQ(dictionary.size(), 2);
  EXPECT_THAT(dictionary["LocalToRemote"]["0x0000:0x0000:0x0000"], ElementsAre(Place{0, Entity, 0}));
  EXPECT_THAT(dictionary["LocalToRemote"]["0x0000:0x0005:0x0000"], ElementsAre(Place{0, StreamOutput, 1}));
  EXPECT_THAT(dictionary["RemoteToLocal"]["0x0000:0x000f:0x0000"], ElementsAre(Place{0, StreamPortInput, 0}));
  // A merged cluster leads back to both remote clusters.
  EXPECT_THAT(dictionary["LocalToRemote"]["0x0000:0x0014:0x0000"],
              ElementsAre(Place{0, AudioCluster, 0}, Place{0, AudioCluster, 1}));
  EXPECT_FALSE(dictionary["RemoteToLocal"].contains("0x0000:0x0006:0x0000"));
}

TEST_F(LocalModelMakerTest, NamesTheTwinAndAddsItsStringsInOrder) {
  DriverFaults faults;
  // Gives the host a known model name, which becomes the first part of the twin's name below.
  faults.setProperty(findService("KSPlatformDevice"), "model", Bytes{'R', 'a', 'c', 'k'});
  const auto remote = everyTypeEntity(1);
  const auto full = remote->configurations()[1];
  const auto strings = full->localizations().front()->strings().front();
  // Writes a text into one slot of the remote strings and points the object's description at that
  // slot. This has to happen before mirror() reads the remote.
  const auto describe = [&](AVB17221AEMNamedModelObject& object, std::uint8_t index, const char* text) {
    strings->setString(text, index);
    object.setLocalizedDescription({0, index});
  };
  describe(*full->audioUnits().front(), 3, "DSP");
  describe(*full->inputStreams().front(), 4, "In");
  describe(*full->outputStreams().front(), 5, "Out");
  describe(*full->clockDomains().front(), 6, "Word clock");
  Maker::setVendorLogo(png(20));
  Maker::setLocalModelMakerModelName("Tag");
  mirror(remote);
  // Both are static settings of the maker. Clearing them here keeps them from later tests and lets
  // the second mirror() below show the default name.
  Maker::setVendorLogo(std::nullopt);
  Maker::setLocalModelMakerModelName(std::nullopt);

  EXPECT_EQ(twin_.entity->localizedModelName(), "Rack:Tag:Model");
  EXPECT_EQ(twin_.entity->entityName(), "Sample");
  EXPECT_EQ(twin_.entity->serialNumber(), "0001");
  EXPECT_EQ(twin_.entity->entityCapabilities(), 0x00010508);
  EXPECT_EQ(first().avbInterfaces().front()->macAddress()->toInteger(), 0x0200000000aa);
  EXPECT_EQ(count(MemoryObject), 1);
  const auto everything = twin_.entity->configurations()[1];
  // The order matters because objects refer to their strings by position.
  EXPECT_THAT(stringsAfterModelName(*everything),
              ElementsAre("Eight channels", "mem0", "Entity Representation", "Vendor Logo", "DSP", "Sends", "Returns",
                          "-", "-", "-", "In", "Out", "Word clock", "Sample:Internal:Out", "Tarvo System Clock"));
  EXPECT_EQ(everything->sensorUnits().front()->objectName(), "Sensor");
  // The sensor unit is kept by name, but it gets no input ports here, and no control is carried
  // over.
  EXPECT_THAT(everything->sensorUnits().front()->inputStreamPorts(), IsEmpty());
  EXPECT_THAT(everything->allObjectsOfType(Control), IsEmpty());

  mirror(remote);
  EXPECT_EQ(twin_.entity->localizedModelName(), "Rack:QLM:Model");
}

TEST_F(LocalModelMakerTest, NamesMergedClustersAndFeedsEachOutputFromItsOwnUnit) {
  // With the plus sign this makes 63 bytes. The two-byte "é" would end at 65, and cutting at 64
  // would split it, so the joined name has to stop after the plus.
  const std::string longName(62, 'x');
  mirror({{"audio_units", list({audioUnit({stereoPort(0, "A", ""), stereoPort(0, "", "B")}, {stereoPort(0, "", "")}),
                                audioUnit({}, {stereoPort(0, longName, "é")})})},
          {"input_streams", one(stream())},
          {"output_streams", one(stream())}});

  std::vector<std::string> clusters;
  for (std::uint16_t index = 0; index < count(AudioCluster); ++index) {
    const auto merged = local<AVB17221AEMAudioCluster>(AudioCluster, index);
    // The signal type is printed in hexadecimal: ffff is no source and 2 is an audio unit.
    clusters.push_back(formatted("%s from %x:%d", orNull(merged->localizedObjectName()),
                                 std::to_underlying(merged->signalType()), merged->signalIndex()));
  }
  // An empty second name goes together with its plus sign. An empty first one is replaced by the
  // direction and a number that counts per direction, so the third cluster is "Output Cluster 0".
  // The two outputs name units 0 and 1 as their sources.
  EXPECT_THAT(clusters, ElementsAre("A from ffff:0", "Input Cluster 1+B from ffff:0", "Output Cluster 0 from 2:0",
                                    longName + "+ from 2:1"));
  EXPECT_TRUE(local<AVB17221AEMStream>(StreamOutput)->isClockSyncSource());
}

// Neither port can be merged: one has a cluster with two channels, the other has two formats.
// Their clusters are copied one for one, and map entries keep their channels and offsets.
TEST_F(LocalModelMakerTest, MirrorsMixedPortsOneForOneAndDiscardsWhatCannotBeTranslated) {
  // The first map needs stream 0, which has no twin. The third names offsets 2 and 9, of which one
  // belongs to the next port and the other to no cluster at all. Both maps end up empty and are
  // dropped, so remote map 3 becomes local map 1.
  const auto twoStreams =
      port({cluster("A", 2), cluster("B")},
           {audioMap({{0, 0, 0, 0}}), audioMap({{1, 5, 1, 0}, {2, 6, 0, 1}}), audioMap({{1, 0, 2, 0}, {1, 0, 9, 0}})});
  const auto twoFormats = port({cluster("C"), cluster("MIDI", 1, 0x80)}, {audioMap({{2, 3, 1, 0}})});
  mirror({{"audio_units", one(audioUnit({twoStreams, twoFormats}))},
          {"output_streams", list({stream({kAAF}), stream(), stream()})}});

  EXPECT_EQ(count(AudioCluster), 4);
  EXPECT_EQ(local<AVB17221AEMAudioCluster>(AudioCluster, 0)->channelCount(), 2);
  EXPECT_EQ(local<AVB17221AEMAudioCluster>(AudioCluster, 3)->format(), 0x80);
  ASSERT_EQ(count(AudioMap), 2);
  // Stream 1 has become 0 and stream 2 has become 1. The other numbers are unchanged.
  EXPECT_THAT(entriesOf(*local<AVB17221AEMAudioMap>(AudioMap, 0)), ElementsAre(Entry{0, 5, 1, 0}, Entry{1, 6, 0, 1}));
  EXPECT_THAT(entriesOf(*local<AVB17221AEMAudioMap>(AudioMap, 1)), ElementsAre(Entry{1, 3, 1, 0}));
  EXPECT_THAT(twinsOf({0, AudioMap, 0}), IsEmpty());
  EXPECT_THAT(twinsOf({0, AudioMap, 3}), ElementsAre(Place{0, AudioMap, 1}));
  // The last mapping of the first port names cluster C, whose twin is in the other port.
  const auto cluster = [&](std::uint16_t index) {
    return formatted("<AVB17221AEMAudioCluster(%p) Audio Cluster 0x000%hu name:(null)>",
                     static_cast<const void*>(local<AVB17221AEMAudioCluster>(AudioCluster, index).get()), index);
  };
  // The exact order is checked. Most discarded entries give a pair of lines, the reason and then
  // the object that could not be matched.
  EXPECT_THAT(log_.lines(),
              ElementsAre("stream 0x0006:0x0000 in config 0x0000 has no supported formats",
                          "discard audio mapping found too many input streams 0",
                          "AVB17221AEMLocalModelMaker could not match local input stream for remote output stream, "
                          "local (null), key 0x0000:0x0006:0x0000",
                          "discard audio mapping local stream port does not contain audio cluster",
                          "Stream port does not contain found audio cluster! clusters (" + cluster(0) + ", " +
                              cluster(1) + "), found " + cluster(2),
                          "discard audio mapping found to many clusters 0",
                          "AVB17221AEMLocalModelMaker could not match local audio cluster for remote audio cluster, "
                          "local (null), key 0x0000:0x0014:0x0009"));
}

TEST_F(LocalModelMakerTest, ForgetsEveryLinkOfADroppedPort) {
  // Stream 7 does not exist, so both maps come to nothing and the port goes with them. The input
  // port `dynamic` has no maps and is dropped as well.
  const auto onMissingStream = port({cluster("A"), cluster("B")}, {audioMap({{7, 0, 0, 0}}), audioMap({{7, 1, 1, 0}})});
  const auto dynamic = port({cluster("C")}, {});
  mirror({{"audio_units", one(audioUnit({onMissingStream, stereoPort(0)}, {dynamic}))},
          {"output_streams", one(stream())}});

  EXPECT_EQ(count(StreamPortInput), 1);
  EXPECT_EQ(count(StreamPortOutput), 0);
  const auto& toRemote = twin_.mappings.localToRemote();
  // The surviving port was the second remote one and has moved to index 0.
  EXPECT_THAT(toRemote.at({0, StreamPortInput, 0}), ElementsAre(Place{0, StreamPortOutput, 1}));
  // The input port's cluster is numbered first as 0, and the dropped port had 1 and 2, so the
  // merged pair comes from 3 and 4. Links to the dropped clusters must not be left behind.
  EXPECT_THAT(toRemote.at({0, AudioCluster, 0}), ElementsAre(Place{0, AudioCluster, 3}, Place{0, AudioCluster, 4}));
  EXPECT_THAT(toRemote.at({0, AudioMap, 0}), ElementsAre(Place{0, AudioMap, 2}));
  EXPECT_EQ(log_.count("stream port 0x000f:0x0000 in config 0x0000 has no local mappings"), 1);
  EXPECT_EQ(log_.count("removing local stream port 0x000f:0x0000 in config 0x0000 with no mappings"), 1);
}

TEST_F(LocalModelMakerTest, MirrorsVideoOnlyInAConfigurationWithAVideoUnit) {
  // The current colour space 3 is not among those listed, so the twin is expected to fall back to
  // the first, 5. The current rate of 25 is listed and stays, although it is not first.
  const Plist picture = Dictionary{{"sampling_rates", list({rate(30), rate(25)})},
                                   {"current_sampling_rate", rate(25)},
                                   {"color_spaces", list({5, 7})},
                                   {"current_color_space", 3}};
  const Plist map = Dictionary{{"video_mapping", one(Dictionary{{"stream_index", 1}, {"cluster_offset", 1}})}};
  const Plist unit = Dictionary{{"input_stream_ports", one(port({Dictionary{}, picture}, {map}))}};
  const Plist streams = list({stream(), stream({kVGAVideo})});
  mirror({{"video_units", one(unit)}, {"input_streams", streams}});

  ASSERT_EQ(count(StreamOutput), 1);
  EXPECT_THAT(formatWords(*local<AVB17221AEMStream>(StreamOutput)), ElementsAre(kVGAVideo));
  // The audio stream has no twin here, so the video stream moves from 1 to 0. The cluster offset 1
  // stays, because the empty cluster before it is mirrored too.
  EXPECT_THAT(local<AVB17221AEMVideoMap>(VideoMap)->mappings(), ElementsAre(AVB17221AEMVideoMapping(0, 0, 0, 1)));
  EXPECT_FALSE(local<AVB17221AEMVideoCluster>(VideoCluster, 0)->currentSamplingRate());
  const auto mirrored = local<AVB17221AEMVideoCluster>(VideoCluster, 1);
  EXPECT_EQ(mirrored->currentSamplingRate()->word(), 25);
  EXPECT_EQ(mirrored->currentColorSpace(), 5);
  EXPECT_EQ(mirrored->signalType(), Invalid);

  // The same streams with an audio unit instead of a video unit: now it is the video stream that
  // gets no twin.
  mirror({{"audio_units", one(audioUnit({}))}, {"input_streams", streams}});
  EXPECT_THAT(twinsOf({0, StreamInput, 0}), ElementsAre(Place{0, StreamOutput, 0}));
  EXPECT_THAT(twinsOf({0, StreamInput, 1}), IsEmpty());
}

TEST_F(LocalModelMakerTest, ChoosesTheWidestFormatAtTheUnitsRateWhereTheCurrentOneIsLost) {
  constexpr std::uint64_t kEightChannelsBlocking = 0x00a0020880000800;
  // The current format is the first one, which the twin cannot keep. The up-to-eight format turns
  // into the 48 kHz one that is also listed, and the result names it once.
  const auto lost =
      stream({kAAF, kAM824Format96kHz, kTwoChannels, kUpToEightChannels, kAM824Format48kHz, kEightChannelsBlocking});
  // This unit runs at 96000, so stream 3 has to pick another format than stream 0, which offers
  // the same list to a unit at 48000.
  const auto fast = with(audioUnit({stereoPort(0), stereoPort(3)}), "current_sampling_rate", rate(96000));
  mirror({{"audio_units", list({audioUnit({stereoPort(0), stereoPort(1)}), fast})},
          {"output_streams", list({lost, stream({kTwoChannels, kAM824Format48kHz}), lost, lost})}});

  std::vector<std::uint64_t> current;
  for (const auto& input : first().inputStreams()) {
    current.push_back(input->currentFormat() ? input->currentFormat()->streamFormat() : 0);
  }
  // Stream 1 keeps its two-channel format although a wider one is on offer, because its current
  // format was not lost. Stream 2 belongs to no port, so there is no rate to choose by and it has
  // no current format, written here as 0.
  EXPECT_THAT(current, ElementsAre(kAM824Format48kHz, kTwoChannels, 0, kAM824Format96kHz));
  EXPECT_THAT(formatWords(*local<AVB17221AEMStream>(StreamInput)),
              ElementsAre(kAM824Format96kHz, kTwoChannels, kAM824Format48kHz, kEightChannelsBlocking));
}

TEST_F(LocalModelMakerTest, TurnsRemoteClocksIntoStreamClocksAndStreamClocksIntoTheHosts) {
  // The first stream has no twin, so two local inputs remain. Each internal or external source
  // that is mirrored becomes one clock for each of them, while both stream sources share the
  // host's clock.
  mirror({{"audio_units", one(audioUnit({}))},
          {"output_streams", list({stream({kAAF}), stream(), with(stream(), "object_name", "B")})},
          {"clock_sources", list({clock(kInternal), clock(kFromStream), clock(kExternal, "BNC"), clock(kFromStream),
                                  clock(kInternal), clock(kExternal), clock(3)})},
          {"clock_domains", list({domain({0, 1, 2, 3, 6}, 2), domain({5, 3}, 5), domain({5}, 5)})}});

  std::vector<int> streams;
  for (const auto& source : first().clockSources()) {
    const bool fromStream = source->clockSourceType() == ClockSourceType::InputStream;
    streams.push_back(fromStream ? source->clockSourceLocationIndex() : -1);
    EXPECT_EQ(source->clockSourceLocationType(), fromStream ? StreamInput : Entity);
    EXPECT_EQ(source->clockSourceFlags(), 0x0002);
    EXPECT_EQ(source->clockSourceIdentifier(),
              fromStream ? 0xffffffffffffffff : CNClockManager::sharedClockManager().monotonicClockIdentifier());
  }
  // Remote source 0 gives the first two, source 1 the host's clock, written as -1, and source 2
  // the last two. Source 3 reuses the host's clock. Sources 4, 5 and 6 get no twin.
  EXPECT_THAT(streams, ElementsAre(0, 1, -1, 0, 1));
  // Entity name, remote source name and stream name, joined by colons.
  EXPECT_EQ(local<AVB17221AEMClockSource>(ClockSource, 4)->localizedObjectName(), "Desk:BNC:B");
  EXPECT_THAT(twin_.mappings.localToRemote().at({0, ClockSource, 2}),
              ElementsAre(Place{0, ClockSource, 1}, Place{0, ClockSource, 3}));

  const auto domains = first().clockDomains();
  EXPECT_THAT(domains[0]->clockSources(), ElementsAre(0, 1, 2, 3, 4));
  // The remote's current source 2 has two twins, 3 and 4, and the first is taken.
  EXPECT_EQ(domains[0]->clockSourceIndex(), 3);
  EXPECT_THAT(domains[1]->clockSources(), ElementsAre(2));
  EXPECT_EQ(domains[1]->clockSourceIndex(), 2) << "the current source has no twin";
  EXPECT_THAT(domains[2]->clockSources(), IsEmpty());
  // Making a twin must leave the remote's own lists alone.
  EXPECT_THAT(remote_->configurations().front()->clockDomains()[0]->clockSources(), ElementsAre(0, 1, 2, 3, 6));
}

TEST_F(LocalModelMakerTest, ClosesTheGapOfADroppedClockSource) {
  const auto remote = entity({configuration({{"audio_units", one(audioUnit({}))},
                                             {"output_streams", list({stream(), stream(), stream()})},
                                             {"clock_sources", list({clock(kInternal), clock(kFromStream)})},
                                             {"clock_domains", one(domain({0, 1}, 1))}})});
  // Two remote streams now claim index 0, so that index no longer names one stream.
  remote->configurations().front()->outputStreams()[1]->setDescriptorIndex(0);
  mirror(remote);

  EXPECT_THAT(twinsOf({0, ClockSource, 0}), ElementsAre(Place{0, ClockSource, 0}));
  // Only the clock of the third stream is left. It moves down to index 0, the host's clock follows
  // at 1, and the domain's list and current index must be renumbered to match.
  EXPECT_EQ(local<AVB17221AEMClockSource>(ClockSource)->clockSourceLocationIndex(), 2);
  EXPECT_THAT(local<AVB17221AEMClockDomain>(ClockDomain)->clockSources(), ElementsAre(0, 1));
  EXPECT_EQ(local<AVB17221AEMClockDomain>(ClockDomain)->clockSourceIndex(), 1);
  EXPECT_THAT(log_.lines(),
              Contains(MatchesRegex(".* for remote output stream, local \\(<AVB17221AEMLocalRemoteMapping\\(0x.*\\) "
                                    "configurationIndex: 0x0000 descriptorType: 0x0005 descriptorIndex: 0x0001>\\), "
                                    "key 0x0000:0x0006:0x0000")));
}

TEST_F(LocalModelMakerTest, MirrorsOnlyWhatIsOnTheInterfaceThatFacesTheHost) {
  const auto elsewhere = interface("02:00:00:00:00:02");
  const auto redundant = configuration({{"avb_interfaces", list({elsewhere, interface("02:00:00:00:00:01")})},
                                        {"audio_units", one(audioUnit({stereoPort(1)}))},
                                        {"output_streams", list({stream(), with(stream(), "avb_interface_index", 1)})},
                                        {"clock_sources", list({clock(kExternal), clock(kInternal)})},
                                        {"clock_domains", one(domain({1}, 1))}});
  // The first configuration is only on another interface and is left out without a log line. The
  // remote's configurations 1 and 2 thus become 0 and 1, and so does the current one.
  const auto remote = entity({configuration({{"avb_interfaces", one(elsewhere)}}), redundant, configuration({})});
  remote->setCurrentConfiguration(2);
  mirror(remote);

  EXPECT_THAT(log_.lines(), IsEmpty());
  EXPECT_EQ(twin_.entity->configurationsCount(), 2);
  EXPECT_EQ(twin_.entity->currentConfiguration(), 1);
  EXPECT_THAT(twinsOf({0, DescriptorType::Configuration, 1}), ElementsAre(Place{0, DescriptorType::Configuration, 0}));
  EXPECT_THAT(twinsOf({1, DescriptorType::AVBInterface, 1}), ElementsAre(Place{0, DescriptorType::AVBInterface, 0}));
  EXPECT_THAT(twinsOf({1, StreamOutput, 0}), IsEmpty());
  EXPECT_THAT(twinsOf({1, StreamOutput, 1}), ElementsAre(Place{0, StreamInput, 0}));
  // The second interface is the one that is mirrored, so the stream's interface index changes from
  // 1 to 0.
  EXPECT_EQ(local<AVB17221AEMStream>(StreamInput)->avbInterfaceIndex(), 0);
  EXPECT_THAT(local<AVB17221AEMClockDomain>(ClockDomain)->clockSources(), ElementsAre(0));

  // A missing address on both sides must not count as a match, so no configuration is left.
  remote->configurations()[0]->avbInterfaces().front()->setMacAddress(std::nullopt);
  EXPECT_THAT(Maker::localEntityModelForEntityModel(remote, *interface_, std::nullopt).entity->configurations(),
              IsEmpty());
}

TEST_F(LocalModelMakerTest, StopsAtTheLastDescriptorIndexAndBoundsItsClocks) {
  Array everySource;
  for (int index = 0; index < 200; ++index) everySource.emplace_back(index);
  // Each of the 200 sources would become 330 stream clocks, 66,000 in all, which is more than
  // 16-bit indexes allow.
  const Plist crowded = configuration({{"audio_units", one(audioUnit({}))},
                                       {"output_streams", Array(330, stream())},
                                       {"clock_sources", Array(200, clock(kInternal))},
                                       {"clock_domains", Array(6, Dictionary{{"clock_sources", everySource}})}});
  remote_ = entity({crowded, crowded});
  twin_ = Maker::localEntityModelForEntityModel(remote_, *interface_, kRemoteAddress);

  const auto clocks = first().clockSources();
  // Indexes run to 0xfffe. Sources 0 to 197 use up 65,340, source 198 takes the last 195, and
  // nothing is left for source 199.
  ASSERT_EQ(clocks.size(), 0xffff);
  EXPECT_EQ(clocks.back()->descriptorIndex(), 0xfffe);
  EXPECT_EQ(clocks.back()->localizedDescription().word(), 0xffff);
  EXPECT_THAT(twinsOf({0, ClockSource, 199}), IsEmpty());

  // Further domains and configurations cost the peer next to nothing, so they must not multiply all this.
  std::vector<std::size_t> listed;
  for (const auto& domain : first().clockDomains()) listed.push_back(domain->clockSources().size());
  // Four full lists of 65,535 and the 4 in the fifth make exactly 262,144 entries, so the bound is
  // on the sum over all domains. The sixth domain gets none.
  EXPECT_THAT(listed, ElementsAre(0xffff, 0xffff, 0xffff, 0xffff, 4, 0));
  EXPECT_EQ(twin_.entity->configurations()[1]->clockSources().size(), 0);
}

TEST_F(LocalModelMakerTest, ReportsOnlyTheFirstClustersOfALargePort) {
  // The clusters are replaced through with() because port() takes only a written-out list. Offset
  // 500 is just past this port's last cluster and lands in the next port, which brings up the
  // message that lists the port's clusters.
  const auto large = with(port({}, {audioMap({{0, 0, 500, 0}})}), "clusters", Array(500, cluster("", 1, 0)));
  mirror({{"audio_units", one(audioUnit({large, stereoPort(0)}))}, {"output_streams", one(stream())}});
  // The list in the message ends after the eighth cluster, number 7, so a port with hundreds of
  // them cannot flood the log.
  EXPECT_THAT(log_.lines(), Contains(testing::HasSubstr("0x0007 name:(null)>, ...), found <")));
}

TEST_F(LocalModelMakerTest, GivesASoundTwinOfRandomlyDamagedModels) {
  // The second cluster has another format, so this port is copied one for one while the stereo
  // ports are merged. The damaged models thus go through both ways.
  const auto mixed = port({cluster("A"), cluster("B", 1, 0)}, {audioMap({{0, 0, 0, 0}, {1, 1, 1, 0}})});
  Plist rich = everyTypePlist(1)["configurations"].array()->back();
  rich.set("audio_units", Array(2, audioUnit({stereoPort(0), mixed, stereoPort(1)}, {mixed, stereoPort(1)})));
  rich.set("input_streams", list({stream(), stream({kAAF, kTwoChannels})}));
  rich.set("output_streams", list({stream({kVGAVideo, kTwoChannels}), stream()}));
  const auto intact = entity({rich, rich});

  std::size_t mapsKept = 0;
  // The seed is also the number of changes: seed 0 leaves the model whole and seed 299 makes 299
  // changes. The loop stops at the first failure, so the trace names the seed to repeat.
  for (unsigned seed = 0; seed < 300 && !HasFailure(); ++seed) {
    SCOPED_TRACE(seed);
    // The standard fixes the output of this generator, and plain remainders are used instead of a
    // distribution, so a seed gives the same damage on every platform.
    std::mt19937 random(seed);
    // Damages a fresh copy, as the intact model is needed for the next seed.
    const auto remote = copyOf(*intact);
    const auto objects = allDescriptors(remote);
    for (unsigned damage = 0; damage < seed; ++damage) {
      auto& object = *objects[random() % objects.size()];
      // The offset is always odd, at least 3 and inside the descriptor, so the type in the first
      // two bytes is never touched. With 10 bytes it can be 3, 5, 7 or 9. The descriptor must have
      // more than three bytes for the remainder to be defined.
      Bytes bytes = object.descriptorData();
      // Small numbers in the low bytes of fields make indexes that collide, or just miss.
      const std::size_t offset = (2 + random() % (bytes.size() - 3)) | 1;
      // One time in four this is an arbitrary byte, and otherwise 0, 1 or 2.
      bytes[offset] = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 3);
      object.updateWithDescriptorData(bytes);
    }
    // The assertions are inside mirror(): whatever the damage, each index left in the twin must
    // still lead somewhere.
    mirror(remote);
    for (const auto& local : twin_.entity->configurations()) mapsKept += local->allObjectsOfType(AudioMap).size();
  }
  // Twins that had lost all their maps would pass those checks trivially, so on average more than
  // one map per seed has to survive.
  EXPECT_GT(mapsKept, 300) << "the damage left too little to check";
}

}  // namespace
}  // namespace test
}  // namespace kelvane
