/*
 * Picks the class for a stream format word and constructs it with the word unchanged.
 * streamFormatWithFormat splits on the vendor bit and then on the subtype; IEC 61883, AAF and CVF
 * words go on to a helper that reads further fields, and IEC 61883-6 words to one more. A word
 * that no case matches gives null, so callers must test the result. The choice is made once, and
 * later setters change the word but not the class.
 */
#include "kelvane/model/formats/aaf_stream_format.h"
#include "kelvane/model/formats/data_stream_format.h"
#include "kelvane/model/formats/iec61883_stream_format.h"
#include "kelvane/model/formats/stream_format.h"
#include "kelvane/model/formats/video_stream_format.h"

namespace kelvane {
namespace {

using FormatPointer = std::shared_ptr<AVB17221AEMStreamFormat>;

FormatPointer make618836(std::uint64_t word) {
  using Base = AVB17221AEM618836StreamFormat;
  using EventClass = BitField<std::uint8_t, 3, 0>;  // The top bit of the event type has no say in the class.
  // Event types 0x02 and 0x12 differ only in bit 4 and so give the same class, while the word
  // passed on keeps that bit.
  switch (EventClass::of(Base(word).fdfEvt())) {
    case Base::kEventAM824:
      return std::make_shared<AVB17221AEM618836AM824StreamFormat>(word);
    case Base::kEventFloat:
      return std::make_shared<AVB17221AEM618836FloatStreamFormat>(word);
    case Base::kEvent32Bit:
      return std::make_shared<AVB17221AEM61883632BitStreamFormat>(word);
    default:
      return nullptr;
  }
}

FormatPointer make61883(std::uint64_t word) {
  using Base = AVB17221AEM61883StreamFormat;
  switch (Base(word).fmt()) {
    case Base::kFmt618834:
      return std::make_shared<AVB17221AEM618834StreamFormat>(word);
    case Base::kFmt618836:
      return make618836(word);
    case Base::kFmt618837:
      return std::make_shared<AVB17221AEM618837StreamFormat>(word);
    case Base::kFmt618838:
      return std::make_shared<AVB17221AEM618838StreamFormat>(word);
    default:
      return nullptr;
  }
}

FormatPointer makeAAF(std::uint64_t word) {
  using Base = AVB17221AEMAAFStreamFormat;
  // The four PCM sample formats share one class, which reads the exact format from the word. An
  // unspecified format falls to the default and gives null.
  switch (Base(word).format()) {
    case Base::kFormatFloat32:
    case Base::kFormatInteger32:
    case Base::kFormatInteger24:
    case Base::kFormatInteger16:
      return std::make_shared<AVB17221AEMAAFPCMStreamFormat>(word);
    case Base::kFormatAES3:
      return std::make_shared<AVB17221AEMAAFAES3StreamFormat>(word);
    default:
      return nullptr;
  }
}

FormatPointer makeCVF(std::uint64_t word) {
  using Base = AVB17221AEMCVFStreamFormat;
  const Base format(word);
  // The subtype codes are compared only under the RFC format, so that has to be settled first.
  if (format.format() != Base::kFormatRFC) return nullptr;
  switch (format.formatSubtype()) {
    case Base::kFormatSubtypeMJPEG:
      return std::make_shared<AVB17221AEMCVFMJPEGStreamForamt>(word);
    case Base::kFormatSubtypeH264:
      return std::make_shared<AVB17221AEMCVFH264StreamFormat>(word);
    case Base::kFormatSubtypeJPEG2000:
      return std::make_shared<AVB17221AEMCVFJPEG2000StreamFormat>(word);
    default:
      return nullptr;
  }
}

}  // namespace

FormatPointer AVB17221AEMStreamFormat::streamFormatWithFormat(std::uint64_t word) {
  using Base = AVB17221AEMStandardStreamFormat;
  const Base format(word);
  // Must come before the subtype, which is read without regard to bit 63: a vendor word that
  // happens to hold 2 in bits 62 to 56 would otherwise become an AAF format.
  if (format.vendorFormat()) return std::make_shared<AVB17221AEMVendorStreamFormat>(word);
  switch (format.subtype()) {
    case Base::kSubtype61883OrIIDC:
      // In 0x00a0020840000800 bits 62 to 56 are 0 and bit 55, the top bit of the byte 0xa0, is
      // set, so the word goes to make61883. With that bit clear it would be IIDC.
      return Base::Is61883::of(word) ? make61883(word) : std::make_shared<AVB17221AEMIIDCStreamFormat>(word);
    case Base::kSubtypeMMA:
      return std::make_shared<AVB17221AEMMMAStreamFormat>(word);
    case Base::kSubtypeAAF:
      return makeAAF(word);
    case Base::kSubtypeCVF:
      return makeCVF(word);
    case Base::kSubtypeCRF:
      return std::make_shared<AVB17221AEMCRFStreamFormat>(word);
    case Base::kSubtypeTSCF:
      return std::make_shared<AVB17221AEMTSCFStreamFormat>(word);
    case Base::kSubtypeSVF:
      return std::make_shared<AVB17221AEMSVFStreamFormat>(word);
    case Base::kSubtypeRVF:
      return std::make_shared<AVB17221AEMRVFStreamFormat>(word);
    case Base::kSubtypeVSF:
      return std::make_shared<AVB17221AEMVSFStreamFormat>(word);
    default:
      return nullptr;
  }
}

}  // namespace kelvane
