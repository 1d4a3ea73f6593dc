/*
 * Turns stream format words, colour-space codes and sampling rates into text and reads such text
 * back. The public methods pass a function for one value to `transformEach` or `transformAll`,
 * which apply it to a lone value or along an array. Colour spaces and rates are looked up in
 * constant tables with `findRow`, by number in one direction and by text in the other, while
 * stream formats go through a format object. No state is kept between calls. A value that cannot
 * be transformed shows up in the result as null, an empty optional or, for the name of a colour
 * space, 0.
 */
#include "kelvane/model/formats/transformers.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "kelvane/model/formats/internal/video_tables.h"
#include "kelvane/platform/log.h"

namespace kelvane {
namespace {

using detail::findRow;
using FormatTransformer = AVB17221AEMStreamFormatTransformer;
using RateTransformer = AVB17221AEMSampleRateTransformer;
using Rate = AVB17221AEMSamplingRate;

// One row serves both directions: `stringForNumber` searches by `word` and
// `samplingRateFromString` by `name`. Both columns must stay free of duplicates, or a rate would
// not survive the round trip.
struct NamedRate {
  std::uint32_t word;
  std::string_view name;
};

// Each word is the base frequency with the pull in the highest bits: 0x2000AC44 is 0xAC44, or
// 44100, plus a pull. Rows without pull are just the frequency in hertz.
constexpr NamedRate kNamedRates[] = {
    {8000, "8 kHz"},
    {11025, "11.025 kHz"},
    {16000, "16 kHz"},
    {22050, "22.05 kHz"},
    {32000, "32 kHz"},
    {44100, "44.1 kHz"},
    {48000, "48 kHz"},
    {88200, "88.2 kHz"},
    {96000, "96 kHz"},
    {176400, "176.4 kHz"},
    {192000, "192 kHz"},
    {352800, "352.8 kHz"},
    {2822400, "2.8224 MHz"},
    {5644800, "5.6448 MHz"},
    {0x2000AC44, "44.1 kHz NTSC pull down"},
    {0x2000BB80, "48 kHz NTSC pull down"},
    {0x4000AC44, "44.1 kHz NTSC pull up"},
    {0x4000BB80, "48 kHz NTSC pull up"},
    {0x6000AC44, "44.1 kHz PAL pull down"},
    {0x6000BB80, "48 kHz PAL pull down"},
    {0x8000AC44, "44.1 kHz PAL pull up"},
    {0x8000BB80, "48 kHz PAL pull up"},
};

// Keeps a missing text apart from an empty one, which would still be a string.
Plist orNullValue(const OptionalString& text) { return text ? Plist(*text) : Plist(); }

template <class Values, class Transform>
auto transformAll(const Values& values, Transform transform) {
  // The element type is whatever `transform` returns for one element. `front()` is only named
  // inside `decltype` and does not run, so an empty array is fine.
  std::vector<std::invoke_result_t<Transform, decltype(values.front())>> results;
  results.reserve(values.size());
  // Gives one result per element in the same order. The transforms answer null for an element they
  // cannot handle, so positions still match the input.
  std::ranges::transform(values, std::back_inserter(results), transform);
  return results;
}

/// Transforms `value`, or each of its elements if it is an array.
template <class Result, class Transform>
Result transformEach(const Plist& value, Transform transform) {
  // Only the outer array is opened. An array inside it reaches `transform` as one value and
  // becomes null, being neither a number nor a text. Both branches are converted to `Result`
  // because the conditional operator needs one common type.
  return value.isArray() ? Result(transformAll(value.elements(), transform)) : Result(transform(value));
}

/// The text of a number that holds the word of a `Transformer`'s object.
template <class Transformer>
Plist textOfWord(const Plist& value) {
  return value.isNumber() ? orNullValue(Transformer::stringForNumber(value.numberOr<std::uint64_t>())) : Plist();
}

template <class Transformer>
Plist textOfWords(const Plist& value) {
  // A wrong kind is logged but not refused: it goes on to `textOfWord`, which answers null. Wrong
  // elements inside an array become null without a log line.
  if (!value.isArray() && !value.isNumber()) {
    logConsole("%s trying to transform %s", className(typeid(Transformer)).c_str(), value.description().c_str());
  }
  return transformEach<Plist>(value, textOfWord<Transformer>);
}

// `Object` is deduced from `parse`, while `Transformer` must be given and serves only to name the
// class in the log.
template <class Transformer, class Object>
AVB17221AEMTransformer::OneOrMany<Object> objectsOfTexts(const Plist& value, Object (*parse)(std::string_view)) {
  if (!value.isArray() && !value.isString()) {
    logConsole("%s trying to reverse transform %s", className(typeid(Transformer)).c_str(),
               value.description().c_str());
  }
  // `Object()` is the null of its type: an empty pointer for formats, an empty optional for rates.
  return transformEach<AVB17221AEMTransformer::OneOrMany<Object>>(
      value, [parse](const Plist& one) { return one.isString() ? parse(*one.string()) : Object(); });
}

}  // namespace

Plist AVB17221AEMStreamFormatTransformer::transformedValue(const Plist& value) {
  return textOfWords<FormatTransformer>(value);
}

Plist AVB17221AEMStreamFormatTransformer::transformedValue(
    const MixedArray<std::shared_ptr<const AVB17221AEMStreamFormat>>& values) {
  return transformAll(values, [](const auto& one) {
    if (const auto* plain = std::get_if<Plist>(&one)) return textOfWord<FormatTransformer>(*plain);
    // Only the pointer alternative is left once `get_if<Plist>` has failed. A null pointer gives a
    // null element, so it is tested before it is dereferenced.
    const auto& format = std::get<1>(one);
    return format ? transformedValue(*format) : Plist();
  });
}

auto AVB17221AEMStreamFormatTransformer::reverseTransformedValue(const Plist& value)
    -> OneOrMany<std::shared_ptr<AVB17221AEMStreamFormat>> {
  return objectsOfTexts<FormatTransformer>(value, streamFormatForString);
}

OptionalString AVB17221AEMStreamFormatTransformer::stringForNumber(std::uint64_t word) {
  const auto format = AVB17221AEMStreamFormat::streamFormatWithFormat(word);
  // The null check has to come first because `stringForStreamFormat` takes a reference.
  return format ? OptionalString(stringForStreamFormat(*format)) : std::nullopt;
}

Plist AVB17221AEMVideoColorSpaceTransformer::transformedValue(const Plist& value) {
  // Unlike the other two transformers, this one makes no console report for a wrong kind.
  return transformEach<Plist>(value, [](const Plist& one) {
    return one.isNumber() ? orNullValue(nameForColorSpace(one.numberOr<std::uint16_t>())) : Plist();
  });
}

Plist AVB17221AEMVideoColorSpaceTransformer::reverseTransformedValue(const Plist& value) {
  // The two failures differ: a text that names no colour space becomes the number 0, while a value
  // that is no text becomes null.
  return transformEach<Plist>(
      value, [](const Plist& one) { return one.isString() ? Plist(colorSpaceForName(*one.string())) : Plist(); });
}

OptionalString AVB17221AEMVideoColorSpaceTransformer::nameForColorSpace(std::uint16_t colorSpace) {
  const auto* row = findRow(detail::kColorSpaces, &detail::ColorSpace::code, colorSpace);
  return row ? OptionalString(row->name) : std::nullopt;
}

std::uint16_t AVB17221AEMVideoColorSpaceTransformer::colorSpaceForName(std::string_view name) {
  const auto* row = findRow(detail::kColorSpaces, &detail::ColorSpace::name, name);
  return row ? row->code : 0;
}

Plist AVB17221AEMSampleRateTransformer::transformedValue(const Plist& value) {
  return textOfWords<RateTransformer>(value);
}

Plist AVB17221AEMSampleRateTransformer::transformedValue(const MixedArray<Rate>& values) {
  return transformAll(values, [](const auto& one) {
    const auto* rate = std::get_if<Rate>(&one);
    // A plain number among the rates is read as a rate word, so the number 48000 and a rate with
    // that word both give "48 kHz".
    return rate ? transformedValue(*rate) : textOfWord<RateTransformer>(std::get<Plist>(one));
  });
}

auto AVB17221AEMSampleRateTransformer::reverseTransformedValue(const Plist& value) -> OneOrMany<std::optional<Rate>> {
  return objectsOfTexts<RateTransformer>(value, samplingRateFromString);
}

std::string AVB17221AEMSampleRateTransformer::stringForNumber(std::uint32_t word) {
  const auto* row = findRow(kNamedRates, &NamedRate::word, word);
  // For example, 384000 has no row and gives "0x0005dc00".
  return row ? std::string(row->name) : formatted("0x%08x", word);
}

std::optional<Rate> AVB17221AEMSampleRateTransformer::samplingRateFromString(std::string_view text) {
  // The row holds the full word, so a named rate keeps its pull: "48 kHz PAL pull up" gives
  // 0x8000BB80.
  if (const auto* row = findRow(kNamedRates, &NamedRate::name, text)) return Rate(row->word);
  // Scanning alone would read "384 kHz" as 900.
  const auto number = isHexNumber(text) ? scanHex64(text) : std::nullopt;
  if (!number) return std::nullopt;
  return Rate(Rate::kPullNone, static_cast<std::uint32_t>(*number));
}

}  // namespace kelvane
