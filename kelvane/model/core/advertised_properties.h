#pragma once

#include <concepts>
#include <cstdint>

#include "kelvane/platform/bits.h"
#include "kelvane/platform/observable.h"

namespace kelvane {

/// What an entity says of itself both in ADP and in its ENTITY descriptor, added to `Base`.
template <std::derived_from<Observable> Base>
class AdvertisedProperties : public Base {
 public:
  using Base::Base;

  std::uint64_t entityID() const { return this->get(entityID_); }
  void setEntityID(std::uint64_t value) { this->set(entityID_, value); }
  std::uint64_t entityModelID() const { return this->get(entityModelID_); }
  void setEntityModelID(std::uint64_t value) { this->set(entityModelID_, value); }
  std::uint32_t entityCapabilities() const { return this->get(entityCapabilities_); }
  void setEntityCapabilities(std::uint32_t value) { this->set(entityCapabilities_, value); }
  std::uint16_t talkerStreamSources() const { return this->get(talkerStreamSources_); }
  void setTalkerStreamSources(std::uint16_t value) { this->set(talkerStreamSources_, value); }
  std::uint16_t talkerCapabilities() const { return this->get(talkerCapabilities_); }
  void setTalkerCapabilities(std::uint16_t value) { this->set(talkerCapabilities_, value); }
  std::uint16_t listenerStreamSinks() const { return this->get(listenerStreamSinks_); }
  void setListenerStreamSinks(std::uint16_t value) { this->set(listenerStreamSinks_, value); }
  std::uint16_t listenerCapabilities() const { return this->get(listenerCapabilities_); }
  void setListenerCapabilities(std::uint16_t value) { this->set(listenerCapabilities_, value); }
  std::uint32_t controllerCapabilities() const { return this->get(controllerCapabilities_); }
  void setControllerCapabilities(std::uint32_t value) { this->set(controllerCapabilities_, value); }
  std::uint32_t availableIndex() const { return this->get(availableIndex_); }
  void setAvailableIndex(std::uint32_t value) { this->set(availableIndex_, value); }
  std::uint64_t associationID() const { return this->get(associationID_); }
  void setAssociationID(std::uint64_t value) { this->set(associationID_, value); }

  bool isDynamicEntityID() const { return Dynamic::of(entityID()); }
  bool isDynamicEntityModelID() const { return Dynamic::of(entityModelID()); }

  // The bits of `entityCapabilities`.
  bool isEfuMode() const { return Flag<0>::of(entityCapabilities()); }
  void setEfuMode(bool on) { setFlag<0>(entityCapabilities_, on); }
  bool isAddressAccessSupported() const { return Flag<1>::of(entityCapabilities()); }
  void setAddressAccessSupported(bool on) { setFlag<1>(entityCapabilities_, on); }
  bool isGatewayEntity() const { return Flag<2>::of(entityCapabilities()); }
  void setGatewayEntity(bool on) { setFlag<2>(entityCapabilities_, on); }
  bool isAEMSupported() const { return Flag<3>::of(entityCapabilities()); }
  void setAEMSupported(bool on) { setFlag<3>(entityCapabilities_, on); }
  bool aemSupported() const { return isAEMSupported(); }
  void setAemSupported(bool on) { setAEMSupported(on); }
  bool isLegacyAVCSupported() const { return Flag<4>::of(entityCapabilities()); }
  void setLegacyAVCSupported(bool on) { setFlag<4>(entityCapabilities_, on); }
  bool isAssociationIDSupported() const { return Flag<5>::of(entityCapabilities()); }
  void setAssociationIDSupported(bool on) { setFlag<5>(entityCapabilities_, on); }
  bool isAssociationIDValid() const { return Flag<6>::of(entityCapabilities()); }
  void setAssociationIDValid(bool on) { setFlag<6>(entityCapabilities_, on); }
  bool isVendorUniqueSupported() const { return Flag<7>::of(entityCapabilities()); }
  void setVendorUniqueSupported(bool on) { setFlag<7>(entityCapabilities_, on); }
  bool isClassASupported() const { return Flag<8>::of(entityCapabilities()); }
  void setClassASupported(bool on) { setFlag<8>(entityCapabilities_, on); }
  bool isClassBSupported() const { return Flag<9>::of(entityCapabilities()); }
  void setClassBSupported(bool on) { setFlag<9>(entityCapabilities_, on); }
  bool isGPTPSupported() const { return Flag<10>::of(entityCapabilities()); }
  void setGPTPSupported(bool on) { setFlag<10>(entityCapabilities_, on); }
  bool isAuthenticationSupported() const { return Flag<11>::of(entityCapabilities()); }
  void setAuthenticationSupported(bool on) { setFlag<11>(entityCapabilities_, on); }
  bool isAuthenticationRequired() const { return Flag<12>::of(entityCapabilities()); }
  void setAuthenticationRequired(bool on) { setFlag<12>(entityCapabilities_, on); }
  bool isPersistentAcquireSupported() const { return Flag<13>::of(entityCapabilities()); }
  void setPersistentAcquireSupported(bool on) { setFlag<13>(entityCapabilities_, on); }
  bool isIdentifyControlIndexValid() const { return Flag<14>::of(entityCapabilities()); }
  void setIdentifyControlIndexValid(bool on) { setFlag<14>(entityCapabilities_, on); }
  bool isInterfaceIndexValid() const { return Flag<15>::of(entityCapabilities()); }
  void setInterfaceIndexValid(bool on) { setFlag<15>(entityCapabilities_, on); }
  bool generalControllerIgnore() const { return Flag<16>::of(entityCapabilities()); }
  void setGeneralControllerIgnore(bool on) { setFlag<16>(entityCapabilities_, on); }
  bool isEntityNotReady() const { return Flag<17>::of(entityCapabilities()); }
  void setEntityNotReady(bool on) { setFlag<17>(entityCapabilities_, on); }

  // The bits of `talkerCapabilities`.
  bool isTalkerImplemented() const { return Flag<0>::of(talkerCapabilities()); }
  void setTalkerImplemented(bool on) { setFlag<0>(talkerCapabilities_, on); }
  bool isOtherSource() const { return Flag<9>::of(talkerCapabilities()); }
  void setOtherSource(bool on) { setFlag<9>(talkerCapabilities_, on); }
  bool isControlSource() const { return Flag<10>::of(talkerCapabilities()); }
  void setControlSource(bool on) { setFlag<10>(talkerCapabilities_, on); }
  bool isMediaClockSource() const { return Flag<11>::of(talkerCapabilities()); }
  void setMediaClockSource(bool on) { setFlag<11>(talkerCapabilities_, on); }
  bool isSmpteSource() const { return Flag<12>::of(talkerCapabilities()); }
  void setSmpteSource(bool on) { setFlag<12>(talkerCapabilities_, on); }
  bool isMidiSource() const { return Flag<13>::of(talkerCapabilities()); }
  void setMidiSource(bool on) { setFlag<13>(talkerCapabilities_, on); }
  bool isAudioSource() const { return Flag<14>::of(talkerCapabilities()); }
  void setAudioSource(bool on) { setFlag<14>(talkerCapabilities_, on); }
  bool isVideoSource() const { return Flag<15>::of(talkerCapabilities()); }
  void setVideoSource(bool on) { setFlag<15>(talkerCapabilities_, on); }

  // The bits of `listenerCapabilities`.
  bool isListenerImplemented() const { return Flag<0>::of(listenerCapabilities()); }
  void setListenerImplemented(bool on) { setFlag<0>(listenerCapabilities_, on); }
  bool isOtherSink() const { return Flag<9>::of(listenerCapabilities()); }
  void setOtherSink(bool on) { setFlag<9>(listenerCapabilities_, on); }
  bool isControlSink() const { return Flag<10>::of(listenerCapabilities()); }
  void setControlSink(bool on) { setFlag<10>(listenerCapabilities_, on); }
  bool isMediaClockSink() const { return Flag<11>::of(listenerCapabilities()); }
  void setMediaClockSink(bool on) { setFlag<11>(listenerCapabilities_, on); }
  bool isSmpteSink() const { return Flag<12>::of(listenerCapabilities()); }
  void setSmpteSink(bool on) { setFlag<12>(listenerCapabilities_, on); }
  bool isMidiSink() const { return Flag<13>::of(listenerCapabilities()); }
  void setMidiSink(bool on) { setFlag<13>(listenerCapabilities_, on); }
  bool isAudioSink() const { return Flag<14>::of(listenerCapabilities()); }
  void setAudioSink(bool on) { setFlag<14>(listenerCapabilities_, on); }
  bool isVideoSink() const { return Flag<15>::of(listenerCapabilities()); }
  void setVideoSink(bool on) { setFlag<15>(listenerCapabilities_, on); }

  // The bit of `controllerCapabilities`.
  bool isControllerImplemented() const { return Flag<0>::of(controllerCapabilities()); }
  void setControllerImplemented(bool on) { setFlag<0>(controllerCapabilities_, on); }

 protected:
  // Guarded by `Observable`.
  std::uint64_t entityID_ = 0;
  std::uint64_t entityModelID_ = 0;
  std::uint32_t entityCapabilities_ = 0;
  std::uint16_t talkerStreamSources_ = 0;
  std::uint16_t talkerCapabilities_ = 0;
  std::uint16_t listenerStreamSinks_ = 0;
  std::uint16_t listenerCapabilities_ = 0;
  std::uint32_t controllerCapabilities_ = 0;
  std::uint32_t availableIndex_ = 0;
  std::uint64_t associationID_ = 0;

 private:
  using Dynamic = Flag<56>;

  template <unsigned Position, class Word>
  void setFlag(Word& word, bool on) {
    this->template setBits<Flag<Position>>(word, on);
  }
};

}  // namespace kelvane
