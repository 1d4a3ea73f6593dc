/*
 * Holds binary descriptors written as hex text, paired with the numbers their decoded objects must
 * report, and builds objects from them for the tests. makeSamples fills the table on first use and
 * samples hands out a reference to it. sampleOf finds the entry for a type, makes an object
 * through blank, and feeds it the bytes that Sample::bytes puts together from type, index and
 * body. An entry's getters read a decoded object into a Numbers list in the same order as its
 * answers, so those two must be edited together.
 */
#include "tests/model/topology/samples.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "kelvane/model/core/entity.h"
#include "kelvane/model/core/locale.h"
#include "kelvane/model/core/memory_object.h"
#include "kelvane/model/topology/audio_cluster.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/clock_source.h"
#include "kelvane/model/topology/jack.h"
#include "kelvane/model/topology/sensor_cluster.h"
#include "kelvane/model/topology/sensor_map.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/model/topology/video_map.h"
#include "tests/support/hex.h"

namespace kelvane::test {
namespace {

using enum DescriptorType;

// Widens bools, enums and integers to 64 bits so that one vector can hold them all. A comparison
// such as objectName() == "Mic" becomes 1 or 0, and a negative value wraps to a huge one.
Numbers numbers(auto... values) { return {static_cast<std::uint64_t>(values)...}; }

// Wraps a reader for one concrete class in a callable on the base class, as Sample::getters needs.
// T is deduced only from a function pointer, so the lambdas passed in carry a leading + to convert
// them. An object of another class makes the reference cast throw std::bad_cast.
template <class T>
auto as(Numbers (*getters)(const T&)) {
  return [getters](const AVB17221AEMModelObject& object) { return getters(dynamic_cast<const T&>(object)); };
}

// clang-format off
Numbers unitNumbers(const AVB17221AEMUnit& u) {
  // The clock domain comes first, then a count and a base index for each kind of child. The sample
  // fills them with 100 and then 1 to 32, so a getter that reads the wrong field gives a wrong
  // number.
  return numbers(u.clockDomainIndex(),
                 u.numberOfStreamInputPorts(), u.baseStreamInputPort(),
                 u.numberOfStreamOutputPorts(), u.baseStreamOutputPort(),
                 u.numberOfExternalInputPorts(), u.baseExternalInputPort(),
                 u.numberOfExternalOutputPorts(), u.baseExternalOutputPort(),
                 u.numberOfInternalInputPorts(), u.baseInternalInputPort(),
                 u.numberOfInternalOutputPorts(), u.baseInternalOutputPort(),
                 u.numberOfControls(), u.baseControl(), u.numberOfSignalSelectors(), u.baseSignalSelector(),
                 u.numberOfMixers(), u.baseMixer(), u.numberOfMatrices(), u.baseMatrix(),
                 u.numberOfSplitters(), u.baseSplitter(), u.numberOfCombiners(), u.baseCombiner(),
                 u.numberOfDemultiplexers(), u.baseDemultiplexer(), u.numberOfMultiplexers(), u.baseMultiplexer(),
                 u.numberOfTranscoders(), u.baseTranscoder(), u.numberOfControlBlocks(), u.baseControlBlock());
}

// List offsets inside a body, and the positions given at the end of an entry, count from the start
// of the descriptor. They therefore include the four bytes of type and index that Sample::bytes
// puts in front. Anyone who lengthens a body ahead of a list has to recompute both.
std::vector<Sample> makeSamples() {
  // In this notation 00*61 is 61 zero bytes, which pad the three letters to a 64-byte name. The
  // reference 0x002a splits into offset 5 and index 2, since 5 * 8 + 2 = 42. With type and index
  // in front, the next field starts at byte 70.
  const std::string named = "4d6963 00*61 002a ";  // "Mic", string 5.2
  const std::string unit = named + "0064 0001 0002 0003 0004 0005 0006 0007 0008 0009 000a 000b 000c 000d 000e 000f "
                                   "0010 0011 0012 0013 0014 0015 0016 0017 0018 0019 001a 001b 001c 001d 001e 001f "
                                   "0020 ";
  const std::string cluster = named + "001a 0003 0001 000003e8 000007d0 ";
  // Serves external and internal ports alike; their layouts differ only in the last field, a jack
  // index in one and an internal index in the other. The flags 0x0006 include the asynchronous
  // converter bit.
  const std::string signalPort = "0001 0006 0002 0007 0014 0003 0004 000003e8 0009";
  return {
      {"Entity", {Entity},
       "0011223344556677 8899aabbccddeeff 0000c508 0002 4001 0003 4801 00000001 00000007 0102030405060708 "
       "41 00*63 0008 0009 4242 00*62 434343 00*61 44444444 00*60 0005 0004",
       as(+[](const AVB17221AEMEntity& d) {
         return numbers(d.entityID(), d.entityModelID(), d.entityCapabilities(), d.talkerStreamSources(),
                        d.talkerCapabilities(), d.listenerStreamSinks(), d.listenerCapabilities(),
                        d.controllerCapabilities(), d.availableIndex(), d.associationID(), d.entityName() == "A",
                        d.vendorNameString().index(), d.modelNameString().index(), d.firmwareVersion() == "BB",
                        d.groupName() == "CCC", d.serialNumber() == "DDDD", d.configurationsCount(),
                        d.currentConfiguration());
       }),
       {0x0011223344556677, 0x8899aabbccddeeff, 0xc508, 2, 0x4001, 3, 0x4801, 1, 7, 0x0102030405060708, true, 0, 1,
        true, true, true, 5, 4}},
      {"Configuration", {Configuration}, named + "0002 004a 0002 0001 0005 0003",
       as(+[](const AVB17221AEMConfiguration& d) {
         // Reading the second entry, not the first, also checks the entry size. The count 2 stands
         // at byte 70 and the offset 0x004a = 74 after it, pointing just past itself. The other
         // lists in this table have the offset before the count.
         const auto counts = d.descriptorCounts();
         return numbers(d.objectName() == "Mic", d.localizedDescription().offset(), d.localizedDescription().index(),
                        counts.size(), counts.valueAt(1).descriptorType(), counts.valueAt(1).count());
       }),
       {true, 5, 2, 2, 5, 3}, {70}},
      {"AudioUnit", {AudioUnit}, unit + "2000bb80 0090 0002 0000ac44 00017700",
       as(+[](const AVB17221AEMAudioUnit& d) {
         // The word 0x2000bb80 carries the pull in its top three bits and the base frequency in
         // the rest, which gives 1 and 48000. The list starts at 0x0090 = 144, four bytes after
         // position 140, where its offset and count stand.
         return numbers(d.baseControlBlock(), d.currentSamplingRate().pull(), d.currentSamplingRate().baseFrequency(),
                        d.samplingRates().size(), d.samplingRates().valueAt(1).word());
       }),
       {32, 1, 48000, 2, 96000}, {140}},
      {"OtherUnits", {VideoUnit, SensorUnit}, unit, as(&unitNumbers),
       {100, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
        29, 30, 31, 32}},
      {"Stream", {StreamInput, StreamOutput},
       named + "0001 0006 00a0020840000800 0084 0002 1011121314151617 0018 2021222324252627 0028 3031323334353637 "
               "0038 4041424344454647 0048 0003 001e8480 00a0010840000800 0205022002006000",
       as(+[](const AVB17221AEMStream& d) {
         return numbers(d.clockDomainIndex(), d.isClockSyncSource(), d.isClassA(), d.isClassB(),
                        d.isEncryptionSupported(), d.currentFormat()->streamFormat(), d.backupTalkerEntityID0(),
                        d.backupTalkerUniqueID0(), d.backupTalkerEntityID1(), d.backupTalkerUniqueID1(),
                        d.backupTalkerEntityID2(), d.backupTalkerUniqueID2(), d.backedupTalkerEntityID(),
                        d.backedupTalkerUniqueID(), d.avbInterfaceIndex(), d.bufferLength(), d.formats().size());
       }),
       {1, false, true, true, false, 0x00a0020840000800, 0x1011121314151617, 0x18, 0x2021222324252627, 0x28,
        0x3031323334353637, 0x38, 0x4041424344454647, 0x48, 3, 2000000, 2}, {82}},
      {"Jack", {JackInput, JackOutput}, named + "0002 0017 0003 0009",
       as(+[](const AVB17221AEMJack& d) {
         return numbers(d.isClockSyncSource(), d.isCaptive(), d.jackType(), d.numberOfControls(), d.baseControl());
       }),
       {false, true, 0x17, 3, 9}},
      {"AVBInterface", {DescriptorType::AVBInterface},
       named + "02a1b2c3d4e5 0005 02a1b2fffec3d4e5 f6 f8 436a 21 f7 04 fd 01 02 0003",
       as(+[](const AVB17221AEMAVBInterface& d) {
         // The sync interval byte 0xfd is -3 when signed; negating it makes the answer 3 and not a
         // wrapped 64-bit number. The flags 0x0005 set grandmaster capable and SRP but not gPTP,
         // so the three answers alternate.
         return numbers(d.macAddress()->toInteger(), d.isGPTPGrandmasterCapable(), d.isGPTPSupported(),
                        d.isSRPSupported(), d.clockIdentity(), d.priority1(), d.clockClass(),
                        d.offsetScaledLogVariance(), d.clockAccuracy(), d.priority2(), d.domainNumber(),
                        -d.logSyncInterval(), d.logAnnounceInterval(), d.logPDelayInterval(), d.portNumber());
       }),
       {0x02a1b2c3d4e5, true, false, true, 0x02a1b2fffec3d4e5, 246, 248, 0x436a, 0x21, 247, 4, 3, 1, 2, 3}},
      {"ClockSource", {ClockSource}, named + "0001 0002 1122334455667788 0005 0003",
       as(+[](const AVB17221AEMClockSource& d) {
         return numbers(d.isStreamID(), d.isLocalID(), d.clockSourceType(), d.clockSourceIdentifier(),
                        d.clockSourceLocationType(), d.clockSourceLocationIndex());
       }),
       {true, false, 2, 0x1122334455667788, 5, 3}},
      {"MemoryObject", {MemoryObject},
       named + "000a 0002 0001 0000000100000000 0000000000001000 0000000000000800 0000000000000200",
       as(+[](const AVB17221AEMMemoryObject& d) {
         // The start address 0x100000000 needs 33 bits, so a reader that kept only 32 would return
         // 0.
         return numbers(d.memoryObjectType(), d.targetDescriptorType(), d.targetDescriptorIndex(), d.startAddress(),
                        d.maximumLength(), d.length(), d.maximumSegmentLength());
       }),
       {10, 2, 1, 0x100000000, 4096, 2048, 512}},
      {"Locale", {Locale}, "656e2d5553 00*59 0002 0004",
       as(+[](const AVB17221AEMLocale& d) {
         return numbers(d.localeIdentifier() == "en-US", d.numberOfStrings(), d.baseStrings());
       }),
       {true, 2, 4}},
      {"Strings", {Strings}, "61 00*63 62 00*63 63 00*63 64 00*63 65 00*63 66 00*63 67*64",
       as(+[](const AVB17221AEMStrings& d) {
         // The last string fills all 64 bytes with no zero to end it, so its length has to come
         // from the field size.
         return numbers(d.string0() == "a", d.string1() == "b", d.string2() == "c", d.string3() == "d",
                        d.string4() == "e", d.string5() == "f", d.string6()->size());
       }),
       {true, true, true, true, true, true, 64}},
      {"StreamPort", {StreamPortInput, StreamPortOutput}, "0001 0005 0002 0007 0008 0010 0003 0004",
       as(+[](const AVB17221AEMStreamPort& d) {
         return numbers(d.clockDomainIndex(), d.isClockSyncSource(), d.isAsynchronousSampleRateConvertor(),
                        d.isSynchronousSampleRateConvertor(), d.numberOfControls(), d.baseControl(),
                        d.numberOfClusters(), d.baseCluster(), d.numberOfMaps(), d.baseMap());
       }),
       {1, true, false, true, 2, 7, 8, 16, 3, 4}},
      {"ExternalPort", {ExternalPortInput, ExternalPortOutput}, signalPort,
       as(+[](const AVB17221AEMExternalPort& d) {
         return numbers(d.isAsynchronousSampleRateConvertor(), d.signalType(), d.signalIndex(), d.signalOutput(),
                        d.blockLatency(), d.jackIndex());
       }),
       {true, 0x14, 3, 4, 1000, 9}},
      {"InternalPort", {InternalPortInput, InternalPortOutput}, signalPort,
       as(+[](const AVB17221AEMInternalPort& d) { return numbers(d.blockLatency(), d.internalIndex()); }),
       {1000, 9}},
      {"AudioCluster", {AudioCluster}, cluster + "0008 40",
       as(+[](const AVB17221AEMAudioCluster& d) {
         return numbers(d.signalType(), d.signalIndex(), d.signalOutput(), d.pathLatency(), d.blockLatency(),
                        d.channelCount(), d.format());
       }),
       {0x1a, 3, 1, 1000, 2000, 8, 0x40}},
      {"VideoCluster", {VideoCluster},
       cluster + "02 00000011 0079 0001 0000001e 007d 0001 0403 0081 0001 07800438 0083 0001 0007 0087 0002 "
                 "00000012 2000003c 1009 050002d0 0005 0100",
       as(+[](const AVB17221AEMVideoCluster& d) {
         // The one-byte format at byte 84 leaves the fields after it at odd positions. The lists
         // lie back to back: 0x0079 + 4 = 0x007d, + 4 = 0x0081, + 2 = 0x0083, + 4 = 0x0087, where
         // the two colour spaces stand. The answer 256 is the second of these, 0x0100.
         return numbers(d.format(), d.currentFormatSpecific()->word(), d.currentSamplingRate()->word(),
                        d.currentAspectRatio()->word(), d.currentVideoSize()->word(), d.currentColorSpace(),
                        d.formatSpecifics().valueAt(0).word(), d.samplingRates().valueAt(0).word(),
                        d.aspectRatios().valueAt(0).word(), d.videoSizes().valueAt(0).word(),
                        d.colorSpaces().valueAt(1));
       }),
       {2, 0x11, 30, 0x0403, 0x07800438, 7, 0x12, 0x2000003c, 0x1009, 0x050002d0, 256}, {89, 97, 103, 111, 117}},
      {"SensorCluster", {SensorCluster},
       cluster + "0102030405060708 0068 0001 00000064 0070 0002 1112131415161718 00000032 000000c8",
       as(+[](const AVB17221AEMSensorCluster& d) {
         return numbers(d.currentSensorFormat()->word(), d.currentSamplingRate()->word(),
                        d.formats().valueAt(0).word(), d.samplingRates().valueAt(1).word());
       }),
       {0x0102030405060708, 100, 0x1112131415161718, 200}, {92, 100}},
      {"AudioMap", {AudioMap}, "0008 0002 0001 0002 0003 0004 0005 0006 0007 0008",
       as(+[](const AVB17221AEMAudioMap& d) {
         const auto m = d.mappings().valueAt(1);
         return numbers(m.streamIndex(), m.streamChannel(), m.clusterOffset(), m.clusterChannel());
       }),
       {5, 6, 7, 8}, {4}},
      {"VideoMap", {VideoMap}, "0008 0002 0001 0002 0003 0004 0005 0006 0007 0008",
       as(+[](const AVB17221AEMVideoMap& d) {
         const auto m = d.mappings().valueAt(1);
         return numbers(m.streamIndex(), m.programStream(), m.elementaryStream(), m.clusterOffset());
       }),
       {5, 6, 7, 8}, {4}},
      {"SensorMap", {SensorMap}, "0008 0002 0001 0002 0003 0004 0005 0006",
       as(+[](const AVB17221AEMSensorMap& d) {
         // A sensor mapping has three fields, six bytes, so the second one begins at byte 14 with
         // the value 4.
         const auto m = d.mappings().valueAt(1);
         return numbers(m.streamIndex(), m.streamSignal(), m.clusterOffset());
       }),
       {4, 5, 6}, {4}},
      {"ClockDomain", {ClockDomain}, named + "0001 004c 0003 0000 0001 0102",
       as(+[](const AVB17221AEMClockDomain& d) {
         return numbers(d.clockSourceIndex(), d.clockSources().size(), d.clockSources().valueAt(2));
       }),
       {1, 3, 0x102}, {72}},
  };
}
// clang-format on

}  // namespace

Bytes Sample::bytes(DescriptorType type) const {
  return hex(formatted("%04hx 0102 ", std::to_underlying(type)) + body);
}

const std::vector<Sample>& samples() {
  // Because callers share this one vector, iterators from separate calls can be compared, as
  // sampleOf does. Returning a copy would break that.
  static const std::vector<Sample> all = makeSamples();
  return all;
}

std::shared_ptr<AVB17221AEMModelObject> blank(DescriptorType type) {
  auto object = AVB17221AEMModelObject::classForDescriptorType(type)();
  // One sample and one reader class can cover an input and an output type, so the object is told
  // which it is.
  object->setDescriptorType(type);
  return object;
}

std::shared_ptr<AVB17221AEMModelObject> sampleOf(DescriptorType type) {
  const auto sample =
      std::ranges::find_if(samples(), [&](const Sample& s) { return std::ranges::count(s.types, type) > 0; });
  auto object = blank(type);
  // The end check comes first so that a missing entry isn't dereferenced. A body the object
  // refuses to read throws the same exception, so a broken sample can't pass on a half-filled
  // object.
  if (sample == samples().end() || !object->updateWithDescriptor(sample->bytes(type))) {
    throw std::invalid_argument("no sample of that type");
  }
  return object;
}

}  // namespace kelvane::test
