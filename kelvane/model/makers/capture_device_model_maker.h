#pragma once

#include <memory>

#include "kelvane/model/makers/capture_device.h"
#include "kelvane/model/makers/model_maker.h"

namespace kelvane {

/// Makes the model of a talker that sends a camera's picture: a jack and a clock source for the camera, a video unit,
/// and one output stream with an IIDC format for every standard size, rate and colour space that the camera offers.
class AVB17221AEMVSCaptureDeviceModelMaker : public AVB17221AEMModelMaker {
 public:
  /// A numbered model for publishing on `interface`, without an entity ID yet. A device without video gives one
  /// without the unit and the stream.
  static std::shared_ptr<AVB17221AEMEntity> entityModelWithCaptureDevice(const VSCaptureDevice& device,
                                                                         AVBInterface& interface);

 private:
  std::shared_ptr<AVB17221AEMEntity> buildEntityModelWithCaptureDevice(const VSCaptureDevice& device,
                                                                       AVBInterface& interface);
  static void addJackAndClockSource(const Configuration& configuration, StringReference name);
  static void addVideo(const Configuration& configuration, const VSCaptureDevice& device, StringReference name);
  void addClockDomain(const Configuration& configuration);
};

}  // namespace kelvane
