#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/core/named_model_object.h"
#include "kelvane/model/formats/stream_format.h"

namespace kelvane {

/// STREAM_INPUT and STREAM_OUTPUT: a stream that the entity can receive or send.
class AVB17221AEMStream : public AVB17221AEMNamedClockDomainedModelObject {
 public:
  /// The formats that a stream holds never change: its setters store copies. To edit one, edit its `copy()`.
  using Format = std::shared_ptr<const AVB17221AEMStreamFormat>;

  explicit AVB17221AEMStream(DescriptorType type = DescriptorType::Invalid)
      : AVB17221AEMNamedClockDomainedModelObject(type) {}

  std::uint16_t streamFlags() const { return get(streamFlags_); }
  void setStreamFlags(std::uint16_t flags) { set(streamFlags_, flags); }
  bool isClockSyncSource() const { return ClockSyncSource::of(streamFlags()); }
  void setClockSyncSource(bool on) { setBits<ClockSyncSource>(streamFlags_, on); }
  bool isClassA() const { return ClassA::of(streamFlags()); }
  void setClassA(bool on) { setBits<ClassA>(streamFlags_, on); }
  bool isClassB() const { return ClassB::of(streamFlags()); }
  void setClassB(bool on) { setBits<ClassB>(streamFlags_, on); }
  bool isEncryptionSupported() const { return EncryptionSupported::of(streamFlags()); }
  void setEncryptionSupported(bool on) { setBits<EncryptionSupported>(streamFlags_, on); }

  /// Null if there is none, or a peer named one for which no class fits.
  Format currentFormat() const { return get(currentFormat_); }
  void setCurrentFormat(const Format& format) { set(currentFormat_, format ? format->copy() : nullptr); }
  void setCurrentFormat(const AVB17221AEMStreamFormat& format) { set(currentFormat_, format.copy()); }

  /// The supported formats, none of them null. The stored forms leave out a list that is absent, as it is at first.
  List<Format> formats() const { return get(formats_).value_or(List<Format>()); }
  bool hasFormats() const { return get(formats_).has_value(); }
  void setFormats(const List<Format>& formats);
  void setFormats(std::nullopt_t absent) { set(formats_, absent); }

  /// The talker streams to fall back on, in order of preference.
  std::uint64_t backupTalkerEntityID0() const { return get(backupTalkerEntityID0_); }
  void setBackupTalkerEntityID0(std::uint64_t entityID) { set(backupTalkerEntityID0_, entityID); }
  std::uint16_t backupTalkerUniqueID0() const { return get(backupTalkerUniqueID0_); }
  void setBackupTalkerUniqueID0(std::uint16_t uniqueID) { set(backupTalkerUniqueID0_, uniqueID); }
  std::uint64_t backupTalkerEntityID1() const { return get(backupTalkerEntityID1_); }
  void setBackupTalkerEntityID1(std::uint64_t entityID) { set(backupTalkerEntityID1_, entityID); }
  std::uint16_t backupTalkerUniqueID1() const { return get(backupTalkerUniqueID1_); }
  void setBackupTalkerUniqueID1(std::uint16_t uniqueID) { set(backupTalkerUniqueID1_, uniqueID); }
  std::uint64_t backupTalkerEntityID2() const { return get(backupTalkerEntityID2_); }
  void setBackupTalkerEntityID2(std::uint64_t entityID) { set(backupTalkerEntityID2_, entityID); }
  std::uint16_t backupTalkerUniqueID2() const { return get(backupTalkerUniqueID2_); }
  void setBackupTalkerUniqueID2(std::uint16_t uniqueID) { set(backupTalkerUniqueID2_, uniqueID); }

  /// The talker stream for which this one is a backup.
  std::uint64_t backedupTalkerEntityID() const { return get(backedupTalkerEntityID_); }
  void setBackedupTalkerEntityID(std::uint64_t entityID) { set(backedupTalkerEntityID_, entityID); }
  std::uint16_t backedupTalkerUniqueID() const { return get(backedupTalkerUniqueID_); }
  void setBackedupTalkerUniqueID(std::uint16_t uniqueID) { set(backedupTalkerUniqueID_, uniqueID); }

  std::uint16_t avbInterfaceIndex() const { return get(avbInterfaceIndex_); }
  void setAvbInterfaceIndex(std::uint16_t index) { set(avbInterfaceIndex_, index); }

  /// In nanoseconds.
  std::uint32_t bufferLength() const { return get(bufferLength_); }
  void setBufferLength(std::uint32_t length) { set(bufferLength_, length); }

  bool updateWithPlistEntry(const Plist& entry) override;
  const FieldList& fields() const override;

 private:
  using ClockSyncSource = Flag<0>;
  using ClassA = Flag<1>;
  using ClassB = Flag<2>;
  using EncryptionSupported = Flag<3>;

  std::uint16_t streamFlags_ = 0;
  Format currentFormat_;
  std::optional<List<Format>> formats_;
  std::uint64_t backupTalkerEntityID0_ = 0;
  std::uint16_t backupTalkerUniqueID0_ = 0;
  std::uint64_t backupTalkerEntityID1_ = 0;
  std::uint16_t backupTalkerUniqueID1_ = 0;
  std::uint64_t backupTalkerEntityID2_ = 0;
  std::uint16_t backupTalkerUniqueID2_ = 0;
  std::uint64_t backedupTalkerEntityID_ = 0;
  std::uint16_t backedupTalkerUniqueID_ = 0;
  std::uint16_t avbInterfaceIndex_ = 0;
  std::uint32_t bufferLength_ = 0;
};

}  // namespace kelvane
