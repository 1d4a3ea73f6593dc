/*
 * Builds the richest model the fuzz targets start from, and checks that a model object survives
 * being stored and copied. The model begins as a sample property list, which gains controls and
 * streams while it is still plain data; only then is it turned into objects, and the video mapping
 * is changed on those. The checks write an object in each of its forms and read every one into a
 * fresh blank of the same type, and a failure ends the process.
 */
#include "fuzz/models.h"

#include <string>
#include <tuple>

#include "fuzz/fuzzer.h"
#include "kelvane/model/model.h"
#include "tests/support/hex.h"
#include "tests/support/sample_models.h"

namespace kelvane::fuzz {
namespace {

struct ControlSample {
  const char* valueType;
  // Stated separately from `details`, so the two have to be kept in step by hand.
  const char* count;
  const char* details;
};

// Each row becomes a control in fullModel(), and through it a SetControl and GetControl
// conversation in frames_seeds.cpp.
constexpr ControlSample kControls[] = {
    {"0008", "0002", "c2700000 41400000 3f800000 00000000 00000000 00b0 ffff 00*20 00b0 0001"},
    {"000d", "0002", "0001 0001 0001 0002 0000"},
    {"0014", "0002", "0000 0001 0000 0001 0000"},
    {"0015", "0003", "80 7f 01 00 00b0 ffff ff 02 03"},
    {"001f", "0001", "61 c3a9 00"},
    {"0020", "0002", "3f800000*12 447a2000 c0500000 c2b40000 00*12"},
    {"0021", "0001", "0017 3b 09 1d 004f 1e 01 00"},
    {"0022", "0001", "2000bb80"},
    {"0023", "0001", "000100000002 59682f00"},
    {"3ffe", "0001", "0011223344556677 00000003 0aff00"},
};

// The fixed 0068 is where the details begin: 104 bytes of descriptor come before them, whatever
// the sample.
std::shared_ptr<AVB17221AEMControl> controlFor(const ControlSample& sample) {
  return AVB17221AEMModelObject::create<AVB17221AEMControl>(
      test::hex(formatted("001a 0000 00*64 ffff 00*10 %s 90e0f00000000004 00000000 0068 %s ffff 0000 0000 %s",
                          sample.valueType, sample.count, sample.details)));
}

// `streams` and one more.
Plist withEveryFormat(Plist streams) {
  // Needs at least one stream to start from.
  Plist stream = streams.at(0);
  stream.set("stream_formats", Plist::Array(kStreamFormats.begin(), kStreamFormats.end()));
  streams.append(stream);
  return streams;
}

std::shared_ptr<AVB17221AEMModelObject> blankLike(const AVB17221AEMModelObject& object) {
  auto blank = AVB17221AEMModelObject::classForDescriptorType(object.descriptorType())();
  blank->setDescriptorType(object.descriptorType());
  return blank;
}

}  // namespace

std::shared_ptr<AVB17221AEMEntity> fullModel(std::uint64_t entityID) {
  Plist plist = test::everyTypePlist(entityID);
  // The last configuration, which has to be the one with index 1 that the code below uses. `lists`
  // refers into `plist`, so these edits reach the model.
  auto& lists = *plist.dictionary()->at("configurations").array()->back().dictionary();
  for (const auto& sample : kControls) lists["controls"].append(controlFor(sample)->plistRepresentation());
  for (const char* key : {"input_streams", "output_streams"}) lists[key] = withEveryFormat(lists[key]);

  auto model = test::entityFrom(plist);
  model->setCurrentConfiguration(1);
  const auto videoMap = model->objectOfType<AVB17221AEMVideoMap>(DescriptorType::VideoMap, 0, 1);
  // Only the first mapping is kept, moved to stream 1, the one that withEveryFormat() added.
  auto mapping = videoMap->mappings().front();
  mapping.setStreamIndex(1);
  videoMap->setMappings({mapping});
  return model;
}

void exercise(const AVB17221AEMModelObject& object) {
  const Bytes written = object.descriptorData();
  check(written.size() <= kMaximumDescriptorLength, "a descriptor fits a response");
  // Asks only that reading succeeds; the result is not compared with `object`.
  check(blankLike(object)->updateWithDescriptorData(written), "what is written can be read");

  const auto copy = object.copy();
  check(*copy == object && copy->hash() == object.hash(), "a copy is equal");
  check(copy->descriptorData() == written, "a copy writes the same");

  check(blankLike(object)->updateWithPlistEntry(object.plistRepresentation()), "the property list can be read");
  check(blankLike(object)->updateWithXML(object.xmlRepresentation()), "the XML can be read");

  // The texts are not checked, only produced.
  std::ignore = object.debugLogStringWithIndentation("");
  std::ignore = object.description();
  std::ignore = object.localizedModelObjectName();
}

}  // namespace kelvane::fuzz
