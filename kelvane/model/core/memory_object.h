#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

/// The memory object types of IEEE 1722.1.
enum class MemoryObjectType : std::uint16_t {
  FirmwareImage = 0,
  VendorSpecific = 1,
  CrashDump = 2,
  LogObject = 3,
  AutostartSettings = 4,
  SnapshotSettings = 5,
  SVGManufacturer = 6,
  SVGEntity = 7,
  SVGGeneric = 8,
  PNGManufacturer = 9,
  PNGEntity = 10,
  PNGGeneric = 11,
  DAEManufacturer = 12,
  DAEEntity = 13,
  DAEGeneric = 14,
};

/// MEMORY_OBJECT: an area of an entity's address space, such as a logo or its firmware.
class AVB17221AEMMemoryObject : public AVB17221AEMNamedModelObject {
 public:
  AVB17221AEMMemoryObject() : AVB17221AEMNamedModelObject(DescriptorType::MemoryObject) {}

  MemoryObjectType memoryObjectType() const { return get(type_); }
  void setMemoryObjectType(MemoryObjectType type) { set(type_, type); }

  /// The descriptor that the area belongs to.
  DescriptorType targetDescriptorType() const { return get(targetType_); }
  void setTargetDescriptorType(DescriptorType type) { set(targetType_, type); }
  std::uint16_t targetDescriptorIndex() const { return get(targetIndex_); }
  void setTargetDescriptorIndex(std::uint16_t index) { set(targetIndex_, index); }

  std::uint64_t startAddress() const { return get(startAddress_); }
  void setStartAddress(std::uint64_t address) { set(startAddress_, address); }

  /// The size of the area, and how much of it is in use.
  std::uint64_t maximumLength() const { return get(maximumLength_); }
  void setMaximumLength(std::uint64_t length) { set(maximumLength_, length); }
  std::uint64_t length() const { return get(length_); }
  void setLength(std::uint64_t length) { set(length_, length); }

  /// The most that one command may move. Older forms lack it, and read as `maximumLength`.
  std::uint64_t maximumSegmentLength() const { return get(maximumSegmentLength_); }
  void setMaximumSegmentLength(std::uint64_t length) { set(maximumSegmentLength_, length); }

  bool updateWithDescriptor(ByteView descriptor) override;
  bool updateWithPlistEntry(const Plist& entry) override;
  bool updateWithXML(const XMLElement& element) override;
  const FieldList& fields() const override;

 private:
  MemoryObjectType type_{};
  DescriptorType targetType_{};
  std::uint16_t targetIndex_ = 0;
  std::uint64_t startAddress_ = 0;
  std::uint64_t maximumLength_ = 0;
  std::uint64_t length_ = 0;
  std::uint64_t maximumSegmentLength_ = 0;
};

/// A memory object with its contents, which are in its stored forms but not in its descriptor.
class AVB17221AEMMemoryObjectData : public AVB17221AEMMemoryObject {
 public:
  /// Null if there are none. Setting them changes no length.
  std::shared_ptr<const Bytes> data() const { return get(data_); }
  void setData(std::optional<Bytes> data) { set(data_, data ? std::make_shared<Bytes>(std::move(*data)) : nullptr); }

  const FieldList& fields() const override;

 private:
  std::shared_ptr<const Bytes> data_;
};

}  // namespace kelvane
