#pragma once

#include <cstdint>
#include <memory>

#include "kelvane/model/controls/signal_input.h"
#include "kelvane/model/controls/valued_control.h"

namespace kelvane {

/// SIGNAL_TRANSCODER: converts one signal into another kind. Its read-only and unknown-value flags are never written.
class AVB17221AEMSignalTranscoder : public WithSignalInput<AEMValuedControl> {
 public:
  AVB17221AEMSignalTranscoder();

  /// An EUI-64 that names the kind of transcoding; `AVBNullEUI64` if a descriptor or file has none.
  std::uint64_t transcoderType() const { return get(transcoderType_); }
  void setTranscoderType(std::uint64_t type) { set(transcoderType_, type); }

  /// As a control's value. The setter stores a copy.
  std::shared_ptr<AVB17221AEMControlDescriptorValue> value() const { return onlyValue(); }
  void setValue(const std::shared_ptr<const AVB17221AEMControlDescriptorValue>& value) { setOnlyValue(value.get()); }

  bool updateWithDescriptor(ByteView descriptor) override;
  bool updateWithPlistEntry(const Plist& entry) override;
  bool updateWithXML(const XMLElement& element) override;
  const FieldList& fields() const override;

 private:
  std::uint64_t transcoderType_;
};

}  // namespace kelvane
