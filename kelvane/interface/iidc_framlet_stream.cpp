#include "kelvane/interface/iidc_framlet_stream.h"

#include "kelvane/interface/stream.h"

namespace kelvane {

using namespace abi::iidc_stream;

AVBIIDCFramletStream::AVBIIDCFramletStream(Key key, std::string_view className, std::uint64_t streamID,
                                           std::string interfaceName)
    : KernelClient(key, streamInterfaceName(std::move(interfaceName))), className_(className), streamID_(streamID) {}

Result<> AVBIIDCFramletStream::startStreaming() { return call(Selector::Start); }

Result<> AVBIIDCFramletStream::stopStreaming() { return call(Selector::Stop); }

Plist AVBIIDCFramletStream::matchingDictionary() const {
  return streamMatchingDictionary(className_, streamID_, matching(kParentClass, {}, matching(kControllerClass)));
}

Result<> AVBIIDCFramletOutputStream::sendFramlet(std::uint32_t surfaceIdentifier, std::uint64_t presentationTime) {
  return call(Selector::SendSurface, {surfaceIdentifier, presentationTime});
}

Result<> AVBIIDCFramletOutputStream::setSurfaceDataLength(std::uint32_t length, std::uint32_t lengthPerPDU) {
  return call(Selector::Configure, {length, lengthPerPDU});
}

Result<> AVBIIDCFramletOutputStream::setPresentationTimeOffset(std::uint64_t offset) {
  return call(Selector::Configure, {offset});
}

Result<std::uint64_t> AVBIIDCFramletOutputStream::getPresentationToDCLOffset() {
  return connection().query(Selector::GetPresentationOffset);
}

Result<std::uint64_t> AVBIIDCFramletOutputStream::getDCLLaunchTimeOffset() {
  return connection().query(Selector::GetLaunchTimeOffset);
}

Result<> AVBIIDCFramletOutputStream::outputFrames(bool output) { return call(Selector::OutputFrames, {output}); }

Result<> AVBIIDCFramletOutputStream::resetDCLProgram() { return call(Selector::ResetProgram); }

}  // namespace kelvane
