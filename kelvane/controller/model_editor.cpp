/*
 * Writes changes into a cached entity model, after looking up the object that each change names.
 * There are two ways to look: find goes through the configuration captured by the constructor,
 * while findNamed asks the model with a configuration index from the caller. Values of the entity
 * as a whole, such as its association ID, go straight to the model. Each setter tests the pointer
 * it got before it writes, so a failed lookup changes nothing.
 */
#include "kelvane/controller/model_editor.h"

#include <utility>

#include "kelvane/model/controls/control.h"
#include "kelvane/model/controls/linear_value.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/sensor_cluster.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/protocol/aem_payloads.h"

namespace kelvane {

// configuration_ is initialized from model_, not from the parameter, which has been moved from by
// then. This relies on model_ being declared first.
ModelEditor::ModelEditor(std::shared_ptr<AVB17221AEMEntity> model)
    : model_(std::move(model)), configuration_(model_ ? model_->currentConfigurationObject() : nullptr) {}

std::uint64_t ModelEditor::entityID() const { return model_ ? model_->entityID() : 0; }

// Takes the configuration from the caller instead of configuration_, because a name can belong to
// an object outside the current configuration.
std::shared_ptr<AVB17221AEMNamedModelObject> ModelEditor::findNamed(DescriptorType type, std::uint16_t index,
                                                                    std::uint16_t configuration) const {
  return model_ ? model_->objectOfType<AVB17221AEMNamedModelObject>(type, index, configuration) : nullptr;
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> ModelEditor::findControlValue(std::uint16_t index) const {
  const auto control = find<AVB17221AEMControl>(DescriptorType::Control, index);
  return control ? control->value() : nullptr;
}

bool ModelEditor::hasNamedObject(DescriptorType type, std::uint16_t index, std::uint16_t configuration) const {
  return findNamed(type, index, configuration) != nullptr;
}

void ModelEditor::setName(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                          std::uint16_t nameIndex, const OptionalString& name) const {
  // The ENTITY's names sit on the model itself, so index and configuration play no part for it. A
  // nameIndex other than 0 or 1 sets neither name.
  if (type != DescriptorType::Entity) {
    if (const auto object = findNamed(type, index, configuration)) object->setObjectName(name);
  } else if (model_) {
    if (nameIndex == aem::NameSlot::kObjectName) model_->setEntityName(name);
    if (nameIndex == aem::NameSlot::kGroupName) model_->setGroupName(name);
  }
}

void ModelEditor::setConfiguration(std::uint16_t index) const {
  if (model_) model_->setCurrentConfiguration(index);
}

void ModelEditor::setAssociationID(std::uint64_t associationID) const {
  if (model_) model_->setAssociationID(associationID);
}

void ModelEditor::setSamplingRate(DescriptorType type, std::uint16_t index, const AVB17221AEMSamplingRate& rate) const {
  // Each lookup yields an object only if it is of the class asked for, so the three can be tried
  // in turn without a switch on the type.
  if (const auto unit = find<AVB17221AEMAudioUnit>(type, index)) unit->setCurrentSamplingRate(rate);
  if (const auto video = find<AVB17221AEMVideoCluster>(type, index)) video->setCurrentSamplingRate(rate);
  if (const auto sensor = find<AVB17221AEMSensorCluster>(type, index)) sensor->setCurrentSamplingRate(rate);
}

void ModelEditor::setStreamFormat(DescriptorType type, std::uint16_t index,
                                  const std::shared_ptr<const AVB17221AEMStreamFormat>& format) const {
  if (const auto stream = find<AVB17221AEMStream>(type, index)) stream->setCurrentFormat(format);
}

void ModelEditor::setVideoFormat(std::uint16_t index, const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                 const AVB17221AEMVideoAspectRatio& aspectRatio, std::uint16_t colorSpace,
                                 const AVB17221AEMVideoSize& size) const {
  // One lookup serves all four values, so they reach the same cluster or none at all.
  const auto cluster = find<AVB17221AEMVideoCluster>(DescriptorType::VideoCluster, index);
  if (!cluster) return;
  cluster->setCurrentFormatSpecific(formatSpecific);
  cluster->setCurrentAspectRatio(aspectRatio);
  cluster->setCurrentColorSpace(colorSpace);
  cluster->setCurrentVideoSize(size);
}

void ModelEditor::setClockSource(std::uint16_t domainIndex, std::uint16_t sourceIndex) const {
  const auto domain = find<AVB17221AEMClockDomain>(DescriptorType::ClockDomain, domainIndex);
  if (domain) domain->setClockSourceIndex(sourceIndex);
}

void ModelEditor::setControlValues(std::uint16_t index, ByteView values) const {
  if (const auto value = findControlValue(index)) value->setCurrentValueData(values);
}

void ModelEditor::markControlValueKnown(std::uint16_t index) const {
  if (const auto control = find<AVB17221AEMControl>(DescriptorType::Control, index)) control->setUnknownValue(false);
}

void ModelEditor::setIdentify(std::uint16_t index, std::uint8_t value) const {
  // The cast gives null both for a missing control and for one whose values are not linear, and
  // that null carries through to the test of first.
  const auto linear = std::dynamic_pointer_cast<AVB17221AEMControlDescriptorLinearSet>(findControlValue(index));
  if (const auto first = linear ? linear->values().valueAt(0) : nullptr) first->setCurrentValue(value);
}

}  // namespace kelvane
