/*
 * Converts stream formats between their stored forms and shared objects, and lays out the stream
 * that holds them. The codec turns a 64-bit word, a plist number or an XML element into a format
 * object, and gives no value when none fits. `fields()` uses it for both the current format and
 * the supported ones. `setFormats()` and `updateWithPlistEntry()` add rules that the field list
 * alone does not express: no null formats in the list, and a default for a missing current format.
 */
#include "kelvane/model/topology/stream.h"

#include <utility>
#include <vector>

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

/// A word for which no class of format fits gives no value.
template <>
struct field::Codec<AVB17221AEMStream::Format> {
  using Format = AVB17221AEMStream::Format;

  static std::size_t size() { return sizeof(std::uint64_t); }
  // The whole word is taken from the reader before a class is looked up, so a word that fits none
  // still uses up its 8 bytes.
  static std::optional<Format> read(ByteReader& reader) { return fromWord(reader.u64()); }
  // Dereferences the format, as the other functions that take one do, so null must not reach them.
  static void write(ByteWriter& writer, const Format& format) { writer.u64(format->streamFormat()); }
  static std::optional<Format> fromPlist(const Plist& entry) {
    // An entry that is not a number gives no value here, rather than counting as 0.
    return entry.isNumber() ? fromWord(entry.numberOr<std::uint64_t>()) : std::nullopt;
  }
  static Plist toPlist(const Format& format) { return format->plistRepresentation(); }
  static std::optional<Format> fromXML(const XMLElement& element) {
    return unlessNull(AVB17221AEMStreamFormat::streamFormatWithXMLRepresentation(element));
  }
  static XMLElement toXML(const Format& format) { return format->xmlRepresentation(); }
  // Compares the formats themselves, not the pointers: two separate copies of one format are
  // equal.
  static bool equal(const Format& a, const Format& b) { return a->isEqual(*b); }
  static std::uint32_t hash(const Format& format) { return format->hash(); }
  static std::string dump(const Format& format, std::string_view indentation) {
    return format->debugLogStringWithIndentation(indentation);
  }

 private:
  // Without this, a null pointer would be wrapped in an optional that has a value, and would pass
  // for a format.
  static std::optional<Format> unlessNull(Format format) {
    return format ? std::optional(std::move(format)) : std::nullopt;
  }
  static std::optional<Format> fromWord(std::uint64_t word) {
    return unlessNull(AVB17221AEMStreamFormat::streamFormatWithFormat(word));
  }
};

// Each talker takes 8 bytes of entity ID and 2 of unique ID, so the four pairs start at 86, 96,
// 106 and 116, and the interface index follows at 126. The entry for the formats comes last
// although its offset and count, at 82 and 84, lie before the talkers.
const FieldList& AVB17221AEMStream::fields() const {
  using Stream = AVB17221AEMStream;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedClockDomainedModelObject::fields().extend<Stream>(
      Identity{AVB17221AEMModelStreamKey,
               {{DescriptorType::StreamInput, "Input Stream"}, {DescriptorType::StreamOutput, "Output Stream"}}},
      Value{&Stream::streamFlags_, Offset{72}, AVB17221AEMDescriptorStreamFlagsKey, "Stream Flags"},
      Value{&Stream::currentFormat_, Offset{74}, AVB17221AEMDescriptorCurrentStreamFormatKey, "CurrentFormat",
            {.absentLine = "NO CURRENT FORMAT"}},
      Value{&Stream::backupTalkerEntityID0_, Offset{86}, AVB17221AEMDescriptorBackupTalkerEntityID0Key,
            "Backup Talker EntityID 0"},
      Value{&Stream::backupTalkerUniqueID0_, Offset{94}, AVB17221AEMDescriptorBackupTalkerUniqueID0Key,
            "Backup Talker Unique ID 0"},
      Value{&Stream::backupTalkerEntityID1_, Offset{96}, AVB17221AEMDescriptorBackupTalkerEntityID1Key,
            "Backup Talker EntityID 1"},
      Value{&Stream::backupTalkerUniqueID1_, Offset{104}, AVB17221AEMDescriptorBackupTalkerUniqueID1Key,
            "Backup Talker Unique ID 1", {.hashShift = 16}},
      Value{&Stream::backupTalkerEntityID2_, Offset{106}, AVB17221AEMDescriptorBackupTalkerEntityID2Key,
            "Backup Talker EntityID 2"},
      Value{&Stream::backupTalkerUniqueID2_, Offset{114}, AVB17221AEMDescriptorBackupTalkerUniqueID2Key,
            "Backup Talker Unique ID 2"},
      Value{&Stream::backedupTalkerEntityID_, Offset{116}, AVB17221AEMDescriptorBackedUpTalkerEntityIDKey,
            "Backedup Talker EntityID"},
      Value{&Stream::backedupTalkerUniqueID_, Offset{124}, AVB17221AEMDescriptorBackedUpTalkerUniqueIDKey,
            "Backedup Talker Unique ID", {.hashShift = 16}},
      Value{&Stream::avbInterfaceIndex_, Offset{126}, AVB17221AEMDescriptorAVBInterfaceIndexKey, "AVB Interface Index",
            {.hashShift = 16}},
      Value{&Stream::bufferLength_, Offset{128}, AVB17221AEMDescriptorBufferLengthKey, "Buffer Length",
            {.style = Style::Decimal}},
      Entries{&Stream::formats_, ListAt{.offset = 82, .count = 84}, AVB17221AEMDescriptorStreamFormatsKey, "Formats",
              TooMany{"Stream", "formats"}, {.absentIsLeftOutOfPlist = true}});
  // clang-format on
  return list;
}

// The list becomes present even if nothing is left in it, so `hasFormats()` is true afterwards.
void AVB17221AEMStream::setFormats(const List<Format>& formats) {
  std::vector<Format> copies;
  copies.reserve(formats.size());
  for (const Format& format : formats) {
    // Nulls are dropped, which keeps the promise of `formats()`: three entries with one null are
    // stored as two.
    if (format) copies.push_back(format->copy());
  }
  set(formats_, List<Format>(std::move(copies)));
}

// Like every other number, a current format that is missing counts as 0.
bool AVB17221AEMStream::updateWithPlistEntry(const Plist& entry) {
  // The base class goes first so that the default below is not overwritten; if it fails, the
  // default is not applied.
  if (!AVB17221AEMNamedClockDomainedModelObject::updateWithPlistEntry(entry)) return false;
  // A number for which no class fits does not count as missing and is left to the base class's
  // result.
  if (!entry[AVB17221AEMDescriptorCurrentStreamFormatKey].isNumber()) {
    setCurrentFormat(AVB17221AEMStreamFormat::streamFormatWithFormat(0));
  }
  return true;
}

}  // namespace kelvane
