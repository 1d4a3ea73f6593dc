/*
 * Holds the state of a network port: its address, its capability flags and its gPTP values. The
 * interface's accessors go through the model object's get and set, and the flag accessors work on
 * single bits of the same word that the plain flags accessors handle whole. The MSRP mapping is a
 * simple record whose accessors touch its members directly.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "kelvane/interface/mac_address.h"
#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

/// AVB_INTERFACE: one network port of the entity.
class AVB17221AEMAVBInterface : public AVB17221AEMNamedModelObject {
 public:
  AVB17221AEMAVBInterface() : AVB17221AEMNamedModelObject(DescriptorType::AVBInterface) {}

  // Empty means that no address is known, which is not the same as an address of all zeros.
  std::optional<AVBMACAddress> macAddress() const { return get(macAddress_); }
  void setMacAddress(std::optional<AVBMACAddress> address) { set(macAddress_, std::move(address)); }

  std::uint16_t interfaceFlags() const { return get(interfaceFlags_); }
  // Replaces the whole word, and with it whatever the three flag setters below have set.
  void setInterfaceFlags(std::uint16_t flags) { set(interfaceFlags_, flags); }
  // The flags are bits 0, 1 and 2 of the word: 0x0005 means grandmaster capable and SRP, without
  // gPTP.
  bool isGPTPGrandmasterCapable() const { return GPTPGrandmasterCapable::of(interfaceFlags()); }
  void setGPTPGrandmasterCapable(bool on) { setBits<GPTPGrandmasterCapable>(interfaceFlags_, on); }
  bool isGPTPSupported() const { return GPTPSupported::of(interfaceFlags()); }
  void setGPTPSupported(bool on) { setBits<GPTPSupported>(interfaceFlags_, on); }
  bool isSRPSupported() const { return SRPSupported::of(interfaceFlags()); }
  void setSrpSupported(bool on) { setBits<SRPSupported>(interfaceFlags_, on); }
  // The same bit as isSRPSupported(), under a second name.
  bool srpSupported() const { return isSRPSupported(); }

  // The port's gPTP data set.
  std::uint64_t clockIdentity() const { return get(clockIdentity_); }
  void setClockIdentity(std::uint64_t identity) { set(clockIdentity_, identity); }
  // In gPTP the lower value wins the choice of grandmaster. This one is compared first; priority2
  // counts only after clock class, accuracy and variance.
  std::uint8_t priority1() const { return get(priority1_); }
  void setPriority1(std::uint8_t priority) { set(priority1_, priority); }
  std::uint8_t clockClass() const { return get(clockClass_); }
  void setClockClass(std::uint8_t clockClass) { set(clockClass_, clockClass); }
  std::uint16_t offsetScaledLogVariance() const { return get(offsetScaledLogVariance_); }
  void setOffsetScaledLogVariance(std::uint16_t variance) { set(offsetScaledLogVariance_, variance); }
  std::uint8_t clockAccuracy() const { return get(clockAccuracy_); }
  void setClockAccuracy(std::uint8_t accuracy) { set(clockAccuracy_, accuracy); }
  std::uint8_t priority2() const { return get(priority2_); }
  void setPriority2(std::uint8_t priority) { set(priority2_, priority); }
  std::uint8_t domainNumber() const { return get(domainNumber_); }
  void setDomainNumber(std::uint8_t number) { set(domainNumber_, number); }
  // The intervals are powers of two in seconds, signed so that they can be shorter than one: -3 is
  // 1/8 s, or 125 ms, and 0 is 1 s.
  std::int8_t logSyncInterval() const { return get(logSyncInterval_); }
  void setLogSyncInterval(std::int8_t interval) { set(logSyncInterval_, interval); }
  // This, the PDelay interval and the port number come only from a descriptor of full length.
  std::int8_t logAnnounceInterval() const { return get(logAnnounceInterval_); }
  void setLogAnnounceInterval(std::int8_t interval) { set(logAnnounceInterval_, interval); }
  std::int8_t logPDelayInterval() const { return get(logPDelayInterval_); }
  void setLogPDelayInterval(std::int8_t interval) { set(logPDelayInterval_, interval); }
  std::uint16_t portNumber() const { return get(portNumber_); }
  void setPortNumber(std::uint16_t number) { set(portNumber_, number); }

  // Drops the incomplete tail of a short descriptor before the base class reads it.
  bool updateWithDescriptor(ByteView descriptor) override;
  const FieldList& fields() const override;

 private:
  using GPTPGrandmasterCapable = Flag<0>;
  using GPTPSupported = Flag<1>;
  using SRPSupported = Flag<2>;

  // Absent at first, unlike the numbers below, which start at 0.
  std::optional<AVBMACAddress> macAddress_;
  std::uint16_t interfaceFlags_ = 0;
  std::uint64_t clockIdentity_ = 0;
  std::uint8_t priority1_ = 0;
  std::uint8_t clockClass_ = 0;
  std::uint16_t offsetScaledLogVariance_ = 0;
  std::uint8_t clockAccuracy_ = 0;
  std::uint8_t priority2_ = 0;
  std::uint8_t domainNumber_ = 0;
  std::int8_t logSyncInterval_ = 0;
  std::int8_t logAnnounceInterval_ = 0;
  std::int8_t logPDelayInterval_ = 0;
  std::uint16_t portNumber_ = 0;
};

/// The priority and VLAN of one MSRP traffic class.
class AVB17221AEMMSRPMapping final : public AEMRecord {
 public:
  AVB17221AEMMSRPMapping() = default;
  // The first two arguments have the same type, so the compiler won't notice when they are
  // swapped.
  AVB17221AEMMSRPMapping(std::uint8_t trafficClass, std::uint8_t priority, std::uint16_t vlanID)
      : trafficClass_(trafficClass), priority_(priority), vlanID_(vlanID) {}

  std::uint8_t trafficClass() const { return trafficClass_; }
  void setTrafficClass(std::uint8_t trafficClass) { trafficClass_ = trafficClass; }
  std::uint8_t priority() const { return priority_; }
  void setPriority(std::uint8_t priority) { priority_ = priority; }
  // A VLAN ID has 12 bits, 0 to 4095; the setter stores its argument as it is.
  std::uint16_t vlanID() const { return vlanID_; }
  void setVlanID(std::uint16_t vlanID) { vlanID_ = vlanID; }

  const FieldList& fields() const override;

 private:
  std::uint8_t trafficClass_ = 0;
  std::uint8_t priority_ = 0;
  std::uint16_t vlanID_ = 0;
};

}  // namespace kelvane
