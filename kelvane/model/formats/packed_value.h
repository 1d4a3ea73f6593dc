#pragma once

#include <concepts>
#include <cstdint>

#include "kelvane/model/core/object.h"
#include "kelvane/platform/bits.h"

namespace kelvane {

/// The base of a value that is one word, of which every field is a view. A field's setter stores the low bits of its
/// argument that fit and keeps the rest of the word. These are plain values without locks; to share or observe one,
/// hold it in an `Observed`.
template <class Self, std::unsigned_integral WordType>
class PackedValue : public AVB17221AEMObject {
 public:
  using Word = WordType;

  /// The word as it travels, in host byte order.
  Word word() const { return word_; }

  std::uint32_t hash() const override {
    return static_cast<std::uint32_t>(word_) ^ BitField<std::uint32_t, 63, 32>::of(word_);
  }

  bool isEqual(const AVB17221AEMObject& other) const override {
    const auto* value = dynamic_cast<const Self*>(&other);
    return value && value->word() == word_;
  }

 protected:
  void setWord(Word word) { word_ = word; }

  template <class Field>
  void setBits(typename Field::Value value) {
    word_ = Field::with(word_, value);
  }

 private:
  // Only as the base of `Self`.
  friend Self;
  PackedValue() = default;
  explicit PackedValue(Word word) : word_(word) {}

  Word word_ = 0;
};

}  // namespace kelvane
