/*
 * Declares a small value that holds an offset and an index in a single 16-bit word. The setters
 * for the two parts keep one common form for a reference to no string, while the raw-word
 * constructor and `setReference` store what they are given.
 */
#pragma once

#include <cstdint>

#include "kelvane/model/core/object.h"
#include "kelvane/platform/bits.h"

namespace kelvane {

/// Names one of a locale's strings: which STRINGS descriptor, counted from the locale's first, and which of its seven.
class AVB17221AEMLocalizedStringReference final : public AVB17221AEMObject {
 public:
  using Word = std::uint16_t;
  // All bits set, which reads back as offset 0x1fff and index 7.
  static constexpr Word kNoString = 0xffff;
  // Three bits can hold 0 to 7; with 7 reserved, 0 to 6 remain for the seven strings.
  static constexpr std::uint8_t kNoStringIndex = 7;
  // The largest value that fits the 13 offset bits.
  static constexpr std::uint16_t kMaximumOffset = 0x1fff;

  AVB17221AEMLocalizedStringReference() = default;
  // Explicit, so that a plain integer does not turn into a reference unnoticed.
  explicit AVB17221AEMLocalizedStringReference(Word reference) : reference_(reference) {}
  AVB17221AEMLocalizedStringReference(std::uint16_t offset, std::uint8_t index);

  Word word() const { return reference_; }
  Word reference() const { return reference_; }
  void setReference(Word reference) { reference_ = reference; }

  std::uint16_t offset() const { return Offset::of(reference_); }
  /// A reference to no string stays one: set the index first.
  void setOffset(std::uint16_t offset);
  std::uint8_t index() const { return Index::of(reference_); }
  void setIndex(std::uint8_t index);

  bool namesString() const { return index() != kNoStringIndex; }

  /// "offset.index"
  std::string dottedForm() const;

  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  // Equality compares this same word, so equal references hash alike.
  std::uint32_t hash() const override { return reference_; }
  bool isEqual(const AVB17221AEMObject& other) const override;

 private:
  using Offset = BitField<std::uint16_t, 15, 3>;
  using Index = BitField<std::uint8_t, 2, 0>;

  // A default object names no string, and therefore needs an index before it accepts an offset.
  Word reference_ = kNoString;
};

}  // namespace kelvane
