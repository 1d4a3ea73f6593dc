#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/model/controls/valued_control.h"
#include "kelvane/model/core/fields.h"

// The rows that the control and signal-processing descriptors add to those of fields.h.

namespace kelvane::field {

/// The options of a list of signal references.
inline constexpr EntriesOptions kSignalEntries{.entryKey = AVB17221AEMModelSignalKey, .onlyEntryKey = true};

/// Which forms carry the read-only and unknown-value flags. Where they are not read, the object keeps its own.
enum class ValueFlags { InEveryForm, OnlyReadFromXML, InNoForm };

/// The control_value_type word of an `AEMValuedControl`, which is always on the wire, at `offset`.
class ValueTypeWord final : public MemberField<std::uint16_t> {
 public:
  ValueTypeWord(std::size_t offset, ValueFlags flags)
      : MemberField(&AEMValuedControl::valueTypeWord_), offset_(offset), flags_(flags) {}

  std::size_t wireEnd() const override;
  void readWire(AEMRecord& record, ByteView bytes) const override;
  void writeWire(const AEMRecord& record, WireOutput& output) const override;
  void readPlist(AEMRecord& record, const Plist& entry) const override;
  void writePlist(const AEMRecord& record, Plist& entry) const override;
  void readXML(AEMRecord& record, const XMLElement& element) const override;
  void writeXML(const AEMRecord& record, XMLElement& element) const override;
  std::size_t xmlElementCount(const AEMRecord& /*record*/) const override { return 1; }
  bool equal(const AEMRecord& a, const AEMRecord& b) const override;
  std::uint32_t hash(const AEMRecord& record) const override;
  void appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const override;

 private:
  std::uint16_t written(const AEMRecord& record) const;

  std::size_t offset_;
  ValueFlags flags_;
};

/// How a descriptor holds its values.
enum class ValueLayout {
  Control,  ///< One value of any type, linear ones as a set, whose stored forms stand as they are.
  Mixer,    ///< One linear value, in a further "values" element.
  Matrix,   ///< A list, with an object for each linear value; no times or sampling rates.
};

struct ValueDetailsOptions {
  /// Where values_offset is on the wire, and number_of_values if there is one.
  std::size_t offset;
  std::optional<std::size_t> count;
  /// The most bytes to write, and the highest values_offset to follow.
  std::size_t room = kMaximumDescriptorLength;
  std::size_t lastOffset = UINT16_MAX;
};

/// The value_details of an `AEMValuedControl`; it must come after the `ValueTypeWord` row. A wire form replaces the
/// values, and one that does not fit its descriptor is absent afterwards; only a values_offset past `lastOffset` is
/// turned away. When that or a stored form yields no value, the one held before stays only if it is of the type now
/// in force.
class ValueDetails final : public Field {
 public:
  ValueDetails(ValueLayout layout, std::string_view heading, ValueDetailsOptions options)
      : layout_(layout), heading_(heading), options_(options) {}

  std::size_t wireEnd() const override;
  void readWire(AEMRecord& record, ByteView bytes) const override;
  void writeWire(const AEMRecord& record, WireOutput& output) const override;
  void readPlist(AEMRecord& record, const Plist& entry) const override;
  void writePlist(const AEMRecord& record, Plist& entry) const override;
  void readXML(AEMRecord& record, const XMLElement& element) const override;
  void writeXML(const AEMRecord& record, XMLElement& element) const override;
  std::size_t xmlElementCount(const AEMRecord& record) const override;
  void copy(const AEMRecord& from, AEMRecord& to) const override;
  bool equal(const AEMRecord& a, const AEMRecord& b) const override;
  std::uint32_t hash(const AEMRecord& record) const override;
  void appendVariable(const AEMRecord& record, std::string& text, std::string_view indent) const override;

 private:
  using ValuePointer = std::shared_ptr<AVB17221AEMControlDescriptorValue>;
  using Values = std::vector<ValuePointer>;

  static bool isPresent(const AEMRecord& record);
  static Values held(const AEMRecord& record);
  static Values heldOfOwnType(const AEMRecord& record);
  static void replace(AEMRecord& record, std::optional<Values> values);

  ValuePointer makeValue(ControlValueType type) const;
  std::optional<Values> valuesFromWire(ByteView bytes, ControlValueType type) const;
  std::optional<Values> valuesFromXML(const XMLElement& element, ControlValueType type) const;
  template <class Form>
  void appendRead(Values& values, const Form& form, ControlValueType type) const;

  ValueLayout layout_;
  std::string_view heading_;
  ValueDetailsOptions options_;
};

}  // namespace kelvane::field
