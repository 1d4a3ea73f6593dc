#pragma once

#include <cstdint>
#include <memory>

#include "kelvane/model/core/entity.h"
#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/model/formats/stream_format.h"
#include "kelvane/model/formats/video_format.h"

namespace kelvane {

class AVB17221AEMControlDescriptorValue;

/// Records in a cached model what has changed in its entity, be it by our command or by the entity's own report.
///
/// An editor holds the model, and the configuration that was current when the editor was made: indexes name that
/// configuration's objects. A change that has no model, no such configuration or no object of the right class does
/// nothing. Any thread may use one.
class ModelEditor {
 public:
  /// `model` may be null.
  explicit ModelEditor(std::shared_ptr<AVB17221AEMEntity> model);

  /// The model's entity ID; 0 without one.
  std::uint64_t entityID() const;

  /// Whether the model has that object, and the object a name of its own.
  bool hasNamedObject(DescriptorType type, std::uint16_t index, std::uint16_t configuration) const;

  /// `nameIndex` chooses between the ENTITY's name (0) and its group's (1), and plays no part for any other type.
  void setName(DescriptorType type, std::uint16_t index, std::uint16_t configuration, std::uint16_t nameIndex,
               const OptionalString& name) const;

  void setConfiguration(std::uint16_t index) const;
  void setAssociationID(std::uint64_t associationID) const;

  /// Of an audio unit, a video cluster or a sensor cluster.
  void setSamplingRate(DescriptorType type, std::uint16_t index, const AVB17221AEMSamplingRate& rate) const;

  void setStreamFormat(DescriptorType type, std::uint16_t index,
                       const std::shared_ptr<const AVB17221AEMStreamFormat>& format) const;
  void setVideoFormat(std::uint16_t index, const AVB17221AEMVideoFormatSpecific& formatSpecific,
                      const AVB17221AEMVideoAspectRatio& aspectRatio, std::uint16_t colorSpace,
                      const AVB17221AEMVideoSize& size) const;
  void setClockSource(std::uint16_t domainIndex, std::uint16_t sourceIndex) const;

  /// `values` are the control's current ones in their wire form.
  void setControlValues(std::uint16_t index, ByteView values) const;
  void markControlValueKnown(std::uint16_t index) const;

  /// Sets the first value of a control, if its values are linear.
  void setIdentify(std::uint16_t index, std::uint8_t value) const;

 private:
  template <class T>
  std::shared_ptr<T> find(DescriptorType type, std::uint16_t index) const {
    return configuration_ ? configuration_->objectOfType<T>(type, index) : nullptr;
  }

  std::shared_ptr<AVB17221AEMNamedModelObject> findNamed(DescriptorType type, std::uint16_t index,
                                                         std::uint16_t configuration) const;
  std::shared_ptr<AVB17221AEMControlDescriptorValue> findControlValue(std::uint16_t index) const;

  std::shared_ptr<AVB17221AEMEntity> model_;
  std::shared_ptr<AVB17221AEMConfiguration> configuration_;
};

}  // namespace kelvane
