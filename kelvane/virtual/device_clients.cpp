#include "kelvane/virtual/device_clients.h"

#include "kelvane/platform/internal/immortal.h"
#include "kelvane/virtual/validator/validator.h"

namespace kelvane {
namespace {

std::shared_ptr<ORLDeviceService> findDaemon() {
  return LocalServiceConnection<ORLDeviceService>(ORLDeviceService::kName).proxy();
}

std::unexpected<Error> refusal(std::string_view reason, Plist::Dictionary details = {}) {
  details.emplace(kLocalizedDescriptionKey, localizedMessage("Failed to add custom virtual audio entity."));
  details.emplace(kLocalizedFailureReasonKey, localizedMessage(reason));
  return std::unexpected(Error(KSReturn::Error, std::move(details)));
}

Plist::Array toArray(const List<std::string>& messages) { return {messages.begin(), messages.end()}; }

}  // namespace

std::shared_ptr<AVBSimpleVirtualAudio> AVBSimpleVirtualAudio::create() {
  const auto daemon = findDaemon();
  return std::shared_ptr<AVBSimpleVirtualAudio>(daemon ? new AVBSimpleVirtualAudio(daemon) : nullptr);
}

std::shared_ptr<AVBSimpleVirtualAudio> AVBSimpleVirtualAudio::simpleVirtualAudio() {
  static const Immortal<std::shared_ptr<AVBSimpleVirtualAudio>> client(create());
  return *client;
}

std::shared_ptr<AVBAudioDeviceSharing> AVBAudioDeviceSharing::create() {
  const auto daemon = findDaemon();
  return std::shared_ptr<AVBAudioDeviceSharing>(daemon ? new AVBAudioDeviceSharing(daemon) : nullptr);
}

std::shared_ptr<AVBAudioDeviceSharing> AVBAudioDeviceSharing::audioDeviceSharing() {
  static const Immortal<std::shared_ptr<AVBAudioDeviceSharing>> client(create());
  return *client;
}

Result<> AVBAudioDeviceSharing::addCustomVirtualAudioEntityWithConfig(const Plist& config, const Plist& uid,
                                                                      const Reply& completion) const {
  if (!config.contains(kEntityModelKey)) return refusal("Custom virtual entity model not found in entityConfig.");
  const auto validator = AVBCustomVirtualAudioEntityAEMValidator::validateCustomVirtualAudioEntityWithModelFromPlist(
      config[kEntityModelKey]);
  if (!validator->succeeded()) {
    return refusal("Custom virtual entity model failed validation.",
                   {{std::string(kValidationErrorsKey), toArray(validator->validationErrors())},
                    {std::string(kValidationWarningsKey), toArray(validator->validationWarnings())}});
  }
  send(&Service::addCustomVirtualAudioEntityWithConfig, config, uid, completion);
  return {};
}

}  // namespace kelvane
