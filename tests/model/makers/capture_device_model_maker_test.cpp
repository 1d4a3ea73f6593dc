/*
 * Checks the entity model that is built to offer a capture device as a video talker. The first
 * test publishes such a model, finds and enumerates it with a controller, and inspects the copy
 * that was read. The others change the fixture's camera and build the model again, to see which
 * stream formats it offers and what is left out when there is no video.
 */
#include "kelvane/model/makers/capture_device_model_maker.h"

#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/platform/internal/host.h"
#include "kelvane/virtual/virtual_entity.h"
#include "tests/model/makers/maker_test.h"

namespace kelvane::test {
namespace {

using namespace std::chrono_literals;
using enum DescriptorType;
using Maker = AVB17221AEMVSCaptureDeviceModelMaker;
using testing::ElementsAre;

class CaptureDeviceTest : public MakerTest {
 protected:
  // Builds a new model from the camera as it is now, so a test must change `camera_` before it
  // calls this.
  std::shared_ptr<AVB17221AEMEntity> model() { return Maker::entityModelWithCaptureDevice(camera_, *interface_); }

  // Declared before `camera_`, whose initializer copies it. It runs at 1 to 30 frames a second.
  const VSCaptureFormat vga_{640, 480, {{1, 30}}};
  VSCaptureDevice camera_{.localizedName = "Stage camera",
                          .activeFormat = vga_,
                          .formats = {vga_},
                          .availableVideoPVPixelFormatTypes = {0x32767579}};
};

TEST_F(CaptureDeviceTest, GivesAModelThatCanBePublishedAndEnumerated) {
  constexpr std::uint64_t kEntityID = 0x0200000000aa0001;
  Maker::setDeviceLogo(png(300));
  Maker::setVendorLogo(png(20));
  const auto made = model();
  // The logos are static settings of the maker. They are cleared before the first ASSERT, which
  // could leave the test early and pass them on to later tests.
  Maker::setDeviceLogo(std::nullopt);
  Maker::setVendorLogo(std::nullopt);
  expectParentsThroughout(made);
  made->setEntityID(kEntityID);

  network_.addInterface({.name = "mem1"});
  const auto controller = AVBAVDECCController::create();
  controller->startInterfaceMatching();
  const auto talker = AVBVirtualEntity::create(made, interface_);
  ASSERT_TRUE(talker->publishEntity());
  // Moves the test clock on so that the controller has found the talker by the time it is looked
  // up.
  clock_.advance(5s);
  const auto handle = controller->entityForEntityID(kEntityID);
  ASSERT_TRUE(handle);
  handle->makeFirstInterfaceActive();
  handle->enumerate();
  talker->unpublishEntity();
  const auto read = handle->entityModel();
  ASSERT_TRUE(read);

  EXPECT_EQ(allDescriptors(read).size(), 17);
  EXPECT_EQ(read->talkerStreamSources(), 1);
  EXPECT_EQ(read->localizedVendorName(), "Varnu Inc.");
  EXPECT_THAT(
      stringsAfterModelName(*made->configurations().front()),
      ElementsAre("Stage camera", host::name(), "Clock Domain", "Entity Representation", "Vendor Logo", "mem0"));

  const auto stream = read->objectOfType<AVB17221AEMStream>(StreamOutput, 0, 0);
  // The low byte is the rate code and the part above it the frame code. The seven words are 30,
  // 25, 24, 15, 12, 10 and 7.5 a second. The rate 29.97 also lies in the camera's range but is not
  // offered.
  EXPECT_THAT(formatWords(*stream), ElementsAre(0x0204, 0x028c, 0x028b, 0x0203, 0x0288, 0x0287, 0x0202));
  EXPECT_EQ(stream->currentFormat()->streamFormat(), 0x0204);
  EXPECT_EQ(stream->streamFlags(), 0x0002);
  EXPECT_EQ(stream->localizedObjectName(), "Stage camera");

  const auto cluster = read->objectOfType<AVB17221AEMVideoCluster>(VideoCluster, 0, 0);
  EXPECT_EQ(cluster->signalType(), Invalid);
  EXPECT_EQ(cluster->format(), 1);
  EXPECT_EQ(cluster->currentSamplingRate()->word(), 30);
  EXPECT_EQ(cluster->currentVideoSize()->word(), 0x028001e0);
  EXPECT_EQ(cluster->currentAspectRatio()->word(), 0x0101);
  EXPECT_THAT(cluster->colorSpaces(), ElementsAre(5));

  const auto jack = read->objectOfType<AVB17221AEMJack>(JackInput, 0, 0);
  EXPECT_EQ(jack->jackType(), 0x0017);
  EXPECT_TRUE(jack->isCaptive());
  const auto clock = read->objectOfType<AVB17221AEMClockSource>(ClockSource, 0, 0);
  EXPECT_EQ(clock->clockSourceType(), ClockSourceType::External);
  EXPECT_EQ(clock->clockSourceLocationType(), JackInput);
  EXPECT_THAT(read->objectOfType<AVB17221AEMClockDomain>(ClockDomain, 0, 0)->clockSources(), ElementsAre(0));

  // The image data does not follow the order of the descriptors: the device logo of 300 bytes lies
  // at 0 and the vendor logo after it at 300, though the vendor's descriptor comes first.
  const auto logos = read->configurations().front()->memoryObjects();
  EXPECT_EQ(logos[0]->memoryObjectType(), MemoryObjectType::PNGManufacturer);
  EXPECT_EQ(logos[0]->startAddress(), 300);
  EXPECT_EQ(logos[1]->memoryObjectType(), MemoryObjectType::PNGEntity);
  EXPECT_EQ(logos[1]->startAddress(), 0);
}

TEST_F(CaptureDeviceTest, OffersEachStandardRateSizeAndColorSpace) {
  struct Case {
    const char* name;
    std::vector<VSCaptureFormat> formats;  // The first is the active one.
    std::vector<std::uint32_t> pixelFormats;
    std::vector<std::uint64_t> offered;
    std::uint64_t current;
  };
  // The word 0x1204 is frame code 0x12, 1280 by 720 in colour space 5, with rate code 4 for 30 a
  // second. In the first case rates are pooled, so 640 by 480 is also offered at 60, and the 4:2:0
  // format adds nothing. The current format need not be among those offered: a size without a code
  // gives 0xffff04. The exact rate 30/1.001 is 29.97003, just outside 29.97 to 29.97, so the match
  // has to allow some tolerance.
  const Case cases[] = {
      {"rates outermost, colour spaces innermost",
       {{640, 480, {{30, 30}}}, {1280, 720, {{60, 60}}}, {640, 480, {}}},
       {kPixelFormatYUV420FullRange, kPixelFormatYUV422, kPixelFormatMono8},
       {0x0205, 0x0005, 0x1205, 0x1005, 0x0204, 0x0004, 0x1204, 0x1004},
       0x0205},
      {"an active size that is not standard",
       {{1000, 700, {{30, 30}}}, {1280, 720, {}}},
       {kPixelFormatYUV422},
       {0x1204},
       0xffff04},
      {"a range around an NTSC rate", {{640, 480, {{29.9, 29.99}}}}, {kPixelFormatYUV422}, {0x02a6}, 0x02a6},
      {"an NTSC rate to two places", {{640, 480, {{29.97, 29.97}}}}, {kPixelFormatYUV422}, {0x02a6}, 0x02a6},
      {"no usable rate", {{640, 480, {{0, 5}}}}, {kPixelFormatYUV422}, {}, 0x0200},
      {"no pixel format", {vga_}, {}, {}, 0x0004},
  };
  for (const auto& [name, formats, pixelFormats, offered, current] : cases) {
    SCOPED_TRACE(name);
    camera_.activeFormat = formats.front();
    camera_.formats = formats;
    camera_.availableVideoPVPixelFormatTypes = pixelFormats;
    // The model itself is gone after this statement, and the stream lives on through its own
    // pointer.
    const auto stream = model()->objectOfType<AVB17221AEMStream>(StreamOutput, 0, 0);
    EXPECT_EQ(formatWords(*stream), offered);
    EXPECT_EQ(stream->currentFormat()->streamFormat(), current);
  }
}

TEST_F(CaptureDeviceTest, LeavesOutTheUnitAndStreamOfADeviceWithoutVideo) {
  // The formats stay filled in, so it is this flag alone that removes the video parts.
  camera_.hasVideo = false;
  std::vector<DescriptorType> types;
  for (const auto& object : allDescriptors(model())) types.push_back(object->descriptorType());
  EXPECT_THAT(types, testing::UnorderedElementsAre(Entity, DescriptorType::Configuration, JackInput, ClockSource,
                                                   ClockDomain, DescriptorType::AVBInterface, Locale, Strings));
}

}  // namespace
}  // namespace kelvane::test
