#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/model/core/entity.h"
#include "kelvane/platform/observable.h"
#include "kelvane/virtual/validator/validation_log.h"

namespace kelvane {

class AVB17221AEMStreamFormat;
class AVB17221AEMStreamPort;

/// Checks that a model describes what the device daemon can serve as a custom virtual audio entity: audio units with
/// stream ports, AM824 streams, clocks, logos, locales and one AVB interface. It goes on after a problem and reports
/// them all; warnings do not make it fail.
///
/// It runs on the caller's thread and never changes the model, which nobody else should change meanwhile.
class AVBCustomVirtualAudioEntityAEMValidator : public Observable {
 public:
  using Validator = AVBCustomVirtualAudioEntityAEMValidator;
  using Configuration = AVB17221AEMConfiguration;
  using Reference = AVB17221AEMLocalizedStringReference;

  /// A validator that has run on `model`, or on the model that a property list describes.
  static std::shared_ptr<Validator> validateCustomVirtualAudioEntityWithModel(std::shared_ptr<AVB17221AEMEntity> model);
  static std::shared_ptr<Validator> validateCustomVirtualAudioEntityWithModelFromPlist(const Plist& model);

  AVBCustomVirtualAudioEntityAEMValidator() = delete;

  /// Until it has run, its one error is "Validation incomplete".
  explicit AVBCustomVirtualAudioEntityAEMValidator(std::shared_ptr<AVB17221AEMEntity> model);

  /// Replaces the errors and warnings. Without a model it fails.
  void runValidation();

  bool succeeded() const { return validationErrors().empty(); }

  std::shared_ptr<AVB17221AEMEntity> aemEntity() const { return get(entity_); }
  void setAemEntity(std::shared_ptr<AVB17221AEMEntity> model) { set(entity_, std::move(model)); }
  List<std::string> validationErrors() const { return get(errors_); }
  void setValidationErrors(List<std::string> errors) { set(errors_, std::move(errors)); }
  List<std::string> validationWarnings() const { return get(warnings_); }
  void setValidationWarnings(List<std::string> warnings) { set(warnings_, std::move(warnings)); }

  // The rules, one for each kind of object. Each adds to `log`, and is true if it added no error. They find an object's
  // configuration through its parents; without one, nothing that the object refers to exists.

  static bool validateCustomVirtualAudioEntityAEMEntity(const AVB17221AEMEntity& entity, ValidationLog& log);
  static bool validateCustomVirtualAudioEntityAEMConfig(const Configuration& configuration, ValidationLog& log);
  static bool validateCustomVirtualAudioEntityAEMClockSource(const AVB17221AEMClockSource& source, ValidationLog& log);
  static bool validateCustomVirtualAudioEntityAEMMemoryObject(const AVB17221AEMMemoryObject& object,
                                                              ValidationLog& log);
  static bool validateCustomVirtualAudioEntityAEMAudioUnit(const AVB17221AEMAudioUnit& unit, ValidationLog& log);
  static bool validateCustomVirtualAudioEntityAEMStreamPort(const AVB17221AEMStreamPort& port, ValidationLog& log);
  static bool validateCustomVirtualAudioEntityHasOneSourcePerSinkInConfig(const Configuration& configuration,
                                                                          ValidationLog& log);
  static bool validateCustomVirtualAudioEntityAEMStream(const AVB17221AEMStream& stream, ValidationLog& log);
  static bool validateCustomVirtualAudioEntityAEMClockDomain(const AVB17221AEMClockDomain& domain, ValidationLog& log);

  /// A maker should leave names to the user, and describe an object in every locale. `label` names the object.
  static bool validateObjectName(const OptionalString& name, Reference description, std::string_view label,
                                 const Configuration* configuration, ValidationLog& log);
  static bool validateLocalizedStringRef(Reference reference, std::string_view fieldName, std::string_view label,
                                         const Configuration* configuration, ValidationLog& log);

  static ObjectList<AVB17221AEMLocale> localesMissingLocalizedString(Reference reference,
                                                                     const Configuration& configuration);
  static std::vector<std::uint16_t> localeIndicesMissingLocalizedString(Reference reference,
                                                                        const Configuration& configuration);

  /// The channels that a mapping may name: those of an IEC 61883-6 or AAF PCM format, and none of any other.
  static std::uint32_t numChannelsInStreamFormat(const AVB17221AEMStreamFormat& format);

 private:
  std::shared_ptr<AVB17221AEMEntity> entity_;
  List<std::string> errors_;
  List<std::string> warnings_;
};

}  // namespace kelvane
