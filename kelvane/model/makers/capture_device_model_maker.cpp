#include "kelvane/model/makers/capture_device_model_maker.h"

#include <algorithm>
#include <iterator>

#include "kelvane/model/formats/video_stream_format.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/clock_source.h"
#include "kelvane/model/topology/jack.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/model/topology/video_map.h"
#include "kelvane/model/topology/video_unit.h"
#include "kelvane/platform/eui64.h"

namespace kelvane {

using Maker = AVB17221AEMVSCaptureDeviceModelMaker;

namespace {

using Rate = AVB17221AEMSamplingRate;
using Size = AVB17221AEMVideoSize;

constexpr std::uint16_t kUSBJack = 0x0017;
constexpr std::uint8_t kCameraClusterFormat = 1;

std::vector<Size> standardSizesOf(const VSCaptureDevice& device) {
  const auto standard = Size::IIDCStandardSizes1G();
  std::vector<Size> sizes;
  for (const auto& format : device.formats) {
    const Size size(format.width, format.height);
    if (std::ranges::count(standard, size) > 0 && std::ranges::count(sizes, size) == 0) sizes.push_back(size);
  }
  return sizes;
}

/// Highest first. The NTSC rates are offered only by a camera that has none of the others.
std::vector<Rate> standardRatesOf(const VSCaptureDevice& device) {
  auto ranges = device.activeFormat.videoSupportedFrameRateRanges;
  for (const auto& format : device.formats) {
    std::ranges::copy(format.videoSupportedFrameRateRanges, std::back_inserter(ranges));
  }

  std::vector<Rate> rates;
  const auto offer = [&](std::span<const Rate> candidates, auto covers) {
    std::ranges::copy_if(candidates, std::back_inserter(rates), [&](const Rate& rate) {
      return std::ranges::any_of(ranges, [&](const auto& range) { return covers(range, rate.frequency()); });
    });
  };
  offer(Rate::IIDCStandardFrameRates(), [](const VSFrameRateRange& range, double frequency) {
    return range.minFrameRate <= frequency && frequency <= range.maxFrameRate;
  });
  if (!rates.empty()) return rates;
  offer(Rate::IIDCNTSCDownFrameRates(), [](const VSFrameRateRange& range, double frequency) {
    const double duration = VSFrameRateRange::frameDurationForFrameRate(frequency).count();
    return range.minFrameDuration().count() <= duration && duration <= range.maxFrameDuration().count();
  });
  return rates;
}

std::vector<std::uint16_t> colorSpacesOf(const VSCaptureDevice& device) {
  std::vector<std::uint16_t> colorSpaces;
  for (const std::uint32_t pixelFormat : device.availableVideoPVPixelFormatTypes) {
    if (!AVB17221AEMVideoColorSpaceSupportsPVPixelFormatType(pixelFormat)) continue;
    colorSpaces.push_back(AVB17221AEMVideoColorSpaceFromPVPixelFormatType(pixelFormat));
  }
  return colorSpaces;
}

void describePicture(AVB17221AEMVideoCluster& cluster, const VSCaptureDevice& device) {
  const AVB17221AEMVideoAspectRatio square(1, 1);
  cluster.setSignalType(DescriptorType::Invalid);
  cluster.setFormat(kCameraClusterFormat);
  cluster.setAspectRatios({square});
  cluster.setCurrentAspectRatio(square);
  cluster.setFormatSpecifics({AVB17221AEMVideoFormatSpecific()});
  cluster.setCurrentFormatSpecific(AVB17221AEMVideoFormatSpecific());
  cluster.setVideoSizes(standardSizesOf(device));
  cluster.setCurrentVideoSize(Size(device.activeFormat.width, device.activeFormat.height));
  cluster.setSamplingRates(standardRatesOf(device));
  if (const auto rates = cluster.samplingRates(); !rates.empty()) cluster.setCurrentSamplingRate(rates.front());
  cluster.setColorSpaces(colorSpacesOf(device));
  cluster.setCurrentColorSpace(cluster.colorSpaces().valueAt(0));
}

AVB17221AEMStream::Format iidcFormat(const std::optional<Rate>& rate, const Size& size, std::uint16_t colorSpace) {
  auto format = std::make_shared<AVB17221AEMIIDCStreamFormat>();
  format->setIidcFormat(size.iidcVideoFormatWithColorSpace(colorSpace));
  format->setIidcRate(rate ? rate->iidcVideoFrameRate() : 0);
  return format;
}

void offerFormats(AVB17221AEMStream& stream, const AVB17221AEMVideoCluster& cluster) {
  std::vector<AVB17221AEMStream::Format> formats;
  for (const Rate& rate : cluster.samplingRates()) {
    for (const Size& size : cluster.videoSizes()) {
      for (const std::uint16_t colorSpace : cluster.colorSpaces())
        formats.push_back(iidcFormat(rate, size, colorSpace));
    }
  }
  stream.setFormats(std::move(formats));
  if (const auto size = cluster.currentVideoSize()) {
    stream.setCurrentFormat(iidcFormat(cluster.currentSamplingRate(), *size, cluster.currentColorSpace()));
  }
}

}  // namespace

std::shared_ptr<AVB17221AEMEntity> Maker::entityModelWithCaptureDevice(const VSCaptureDevice& device,
                                                                       AVBInterface& interface) {
  return Maker().buildEntityModelWithCaptureDevice(device, interface);
}

// The order of these steps fixes every string reference of the model.
std::shared_ptr<AVB17221AEMEntity> Maker::buildEntityModelWithCaptureDevice(const VSCaptureDevice& device,
                                                                            AVBInterface& interface) {
  auto model = entity();
  addVendorAndModelToStrings();
  const StringReference name = addLocalizedString(device.localizedName);
  const auto configuration = childOf<AVB17221AEMConfiguration>(model);
  configuration->setLocalizedDescription(addLocalizedString(model->entityName()));

  addJackAndClockSource(configuration, name);
  if (device.hasVideo) addVideo(configuration, device, name);
  addClockDomain(configuration);
  addLogos(configuration);
  addInterface(configuration, interface);
  addLocale(configuration);

  model->setConfigurations({configuration});
  model->renumber();
  return model;
}

void Maker::addJackAndClockSource(const Configuration& configuration, StringReference name) {
  const auto jack = childOf<AVB17221AEMJack>(configuration, DescriptorType::JackInput);
  jack->setJackType(kUSBJack);
  jack->setCaptive(true);
  jack->setLocalizedDescription(name);
  configuration->setInputJacks({jack});

  const auto clock = childOf<AVB17221AEMClockSource>(configuration);
  clock->setClockSourceType(ClockSourceType::External);
  clock->setClockSourceLocationType(DescriptorType::JackInput);
  clock->setClockSourceIdentifier(AVBNullEUI64);
  clock->setLocalID(true);
  clock->setLocalizedDescription(name);
  configuration->setClockSources({clock});
}

void Maker::addVideo(const Configuration& configuration, const VSCaptureDevice& device, StringReference name) {
  const auto unit = childOf<AVB17221AEMVideoUnit>(configuration);
  unit->setLocalizedDescription(name);
  configuration->setVideoUnits({unit});

  const auto input = childOf<AVB17221AEMExternalPort>(unit, DescriptorType::ExternalPortInput);
  input->setSignalType(DescriptorType::Invalid);
  unit->setInputExternalPorts({input});

  const auto output = childOf<AVB17221AEMStreamPort>(unit, DescriptorType::StreamPortOutput);
  const auto cluster = childOf<AVB17221AEMVideoCluster>(output);
  describePicture(*cluster, device);
  output->setClusters({cluster});
  const auto map = childOf<AVB17221AEMVideoMap>(output);
  map->setMappings({AVB17221AEMVideoMapping()});
  output->setMaps({map});
  unit->setOutputStreamPorts({output});

  const auto stream = childOf<AVB17221AEMStream>(configuration, DescriptorType::StreamOutput);
  stream->setLocalizedDescription(name);
  stream->setClassA(true);
  offerFormats(*stream, *cluster);
  configuration->setOutputStreams({stream});
}

void Maker::addClockDomain(const Configuration& configuration) {
  const auto domain = childOf<AVB17221AEMClockDomain>(configuration);
  domain->setClockSources(List<std::uint16_t>{0});
  domain->setLocalizedDescription(addLocalizedString("Clock Domain"));
  configuration->setClockDomains({domain});
}

}  // namespace kelvane
