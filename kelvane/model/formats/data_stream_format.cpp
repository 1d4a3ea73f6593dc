/*
 * Gives four stream formats their own `copy`, so that a copy made through a base pointer keeps its
 * class, and lets the CRF format report its rate.
 */
#include "kelvane/model/formats/data_stream_format.h"

#include "kelvane/model/formats/internal/word_forms.h"

namespace kelvane {

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMMMAStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMCRFStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMTSCFStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMVSFStreamFormat::copy() const { return detail::copyOf(*this); }

std::optional<AVB17221AEMSamplingRate> AVB17221AEMCRFStreamFormat::samplingRate() const {
  // The result always holds a value, unlike the AAF version, which can return none.
  return AVB17221AEMSamplingRate(bits<Rate>());
}

}  // namespace kelvane
