#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <variant>
#include <vector>

#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/model/formats/stream_format.h"
#include "kelvane/platform/plist.h"
#include "kelvane/platform/text.h"

// Turn format values into text for a user interface, and back. `transformedValue` and `reverseTransformedValue` take
// one value, or an array whose elements they transform one by one. A value or an element of the wrong kind, or without
// a result, gives null. A `Plist` cannot hold formats or rates, so those have overloads of their own.

namespace kelvane {

/// What the three transformers have in common.
class AVB17221AEMTransformer {
 public:
  static const std::type_info& transformedValueClass() { return typeid(std::string); }
  static constexpr bool allowsReverseTransformation() { return true; }

  /// An array that may hold objects beside plain values.
  template <class Object>
  using MixedArray = std::vector<std::variant<Plist, Object>>;

  /// The one object of a text, or the objects of an array.
  template <class Object>
  using OneOrMany = std::variant<Object, std::vector<Object>>;
};

/// Between a stream format or its word and a summary, such as "IEC 61883-6 AM8-24 48kHz 2 data blocks blocking 2 MBLA".
/// A single value of the wrong kind is reported on the console.
class AVB17221AEMStreamFormatTransformer : public AVB17221AEMTransformer {
 public:
  static Plist transformedValue(const Plist& value);
  static Plist transformedValue(const AVB17221AEMStreamFormat& format) { return stringForStreamFormat(format); }
  static Plist transformedValue(const MixedArray<std::shared_ptr<const AVB17221AEMStreamFormat>>& values);
  static OneOrMany<std::shared_ptr<AVB17221AEMStreamFormat>> reverseTransformedValue(const Plist& value);

  /// Nothing for a word that no format class fits.
  static OptionalString stringForNumber(std::uint64_t word);
  static std::string stringForStreamFormat(const AVB17221AEMStreamFormat& format);

  /// Reads the summary of an IIDC, IEC 61883 or CRF format; null for any other text. What the text does not show is 0,
  /// and so is the rate of a CRF format.
  static std::shared_ptr<AVB17221AEMStreamFormat> streamFormatForString(std::string_view text);
};

/// Between a colour-space code and its name, such as "YUV 4:2:2".
class AVB17221AEMVideoColorSpaceTransformer : public AVB17221AEMTransformer {
 public:
  static Plist transformedValue(const Plist& value);
  static Plist reverseTransformedValue(const Plist& value);

  static OptionalString nameForColorSpace(std::uint16_t colorSpace);

  /// 0 unless `name` is exactly the name of a colour space.
  static std::uint16_t colorSpaceForName(std::string_view name);
};

/// Between a sampling rate or its word and a name, such as "44.1 kHz". A single value of the wrong kind is reported on
/// the console.
class AVB17221AEMSampleRateTransformer : public AVB17221AEMTransformer {
 public:
  static Plist transformedValue(const Plist& value);
  static Plist transformedValue(const AVB17221AEMSamplingRate& rate) { return stringForSamplingRate(rate); }
  static Plist transformedValue(const MixedArray<AVB17221AEMSamplingRate>& values);
  static OneOrMany<std::optional<AVB17221AEMSamplingRate>> reverseTransformedValue(const Plist& value);

  /// A rate without a name gives its word in hexadecimal.
  static std::string stringForNumber(std::uint32_t word);
  static std::string stringForSamplingRate(const AVB17221AEMSamplingRate& rate) { return stringForNumber(rate.word()); }

  /// The rate of that exact name, or that of a hexadecimal number without its pull; nothing for any other text.
  static std::optional<AVB17221AEMSamplingRate> samplingRateFromString(std::string_view text);
};

}  // namespace kelvane
