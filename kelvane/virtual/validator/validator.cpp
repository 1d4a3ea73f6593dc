/*
 * Runs a validation from start to finish, and holds the rules for the entity itself, for object
 * names and for localized strings. The two factory functions build a validator and run it at once.
 * A run passes one local log down from the entity through each configuration, and stores the
 * errors and warnings in the validator when the rules are done. The string rules look up a
 * reference in every locale of a configuration and report the locales that lack it.
 */
#include "kelvane/virtual/validator/validator.h"

#include "kelvane/model/core/locale.h"
#include "kelvane/virtual/validator/internal/rule.h"

namespace kelvane {

using namespace validation;

namespace {

// "(0, 2)"
std::string listed(const std::vector<std::uint16_t>& numbers) {
  std::string text;
  for (const std::uint16_t number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
  return "(" + text + ")";
}

}  // namespace

std::shared_ptr<Validator> Validator::validateCustomVirtualAudioEntityWithModel(
    std::shared_ptr<AVB17221AEMEntity> model) {
  auto validator = std::make_shared<Validator>(std::move(model));
  validator->runValidation();
  return validator;
}

std::shared_ptr<Validator> Validator::validateCustomVirtualAudioEntityWithModelFromPlist(const Plist& model) {
  const auto entity = std::make_shared<AVB17221AEMEntity>();
  // A property list that can't be read becomes a null model, which the run reports as an error, so
  // the caller gets a failed validator and not a null pointer.
  return validateCustomVirtualAudioEntityWithModel(entity->updateWithPlistEntry(model) ? entity : nullptr);
}

// The error set here keeps succeeded() false before the first run, since that only asks whether
// the error list is empty.
AVBCustomVirtualAudioEntityAEMValidator::AVBCustomVirtualAudioEntityAEMValidator(
    std::shared_ptr<AVB17221AEMEntity> model)
    : entity_(std::move(model)), errors_{localizedMessage("Validation incomplete")} {}

void Validator::runValidation() {
  ValidationLog log;
  if (const auto entity = aemEntity()) {
    // The result can be dropped, because each failed rule has left its error in the log.
    validateCustomVirtualAudioEntityAEMEntity(*entity, log);
  } else {
    log.error("Entity model could not be read.", {});
  }
  setValidationErrors(std::move(log.errors));
  setValidationWarnings(std::move(log.warnings));
}

bool Validator::validateCustomVirtualAudioEntityAEMEntity(const AVB17221AEMEntity& entity, ValidationLog& log) {
  const Verdict verdict(log);
  for (const auto& configuration : present(entity.configurations())) {
    // Checked again for each configuration, as each has its own locales: a name missing in two
    // configurations gives two errors.
    validateLocalizedStringRef(entity.modelNameString(), "model_name_string", "entity", configuration.get(), log);
    validateLocalizedStringRef(entity.vendorNameString(), "vendor_name_string", "entity", configuration.get(), log);
    validateCustomVirtualAudioEntityAEMConfig(*configuration, log);
  }
  return verdict.passed();
}

bool Validator::validateObjectName(const OptionalString& name, Reference description, std::string_view label,
                                   const Configuration* configuration, ValidationLog& log) {
  // Being a warning, this leaves the result to the description alone.
  if (name && !name->empty()) {
    log.warning("object_name of %@ is non-empty; it should be left empty by manufacturer", {label});
  }
  return validateLocalizedStringRef(description, "localized_description", label, configuration, log);
}

bool Validator::validateLocalizedStringRef(Reference reference, std::string_view fieldName, std::string_view label,
                                           const Configuration* configuration, ValidationLog& log) {
  if (reference.reference() == Reference::kNoString) return true;
  const std::uint16_t index = configuration ? configuration->descriptorIndex() : 0;
  // Without locales there is nothing to search, so the reference passes with a warning. If there
  // is no configuration either, the message gives its index as 0.
  if (!configuration || present(configuration->localizations()).empty()) {
    log.warning("%@ of %@ is non-null, but configuration %hu contains no locales", {fieldName, label, index});
    return true;
  }
  // The message lists descriptor indices: if locales 0 and 2 of three lack the string, it ends in
  // "(0, 2)".
  const auto missing = localeIndicesMissingLocalizedString(reference, *configuration);
  log.require(missing.empty(), "%@ of %@ is missing from the following locales in configuration %hu: %@",
              {fieldName, label, index, listed(missing)});
  return missing.empty();
}

ObjectList<AVB17221AEMLocale> Validator::localesMissingLocalizedString(Reference reference,
                                                                       const Configuration& configuration) {
  auto locales = present(configuration.localizations()).toVector();
  // Only whether a value was found counts, not its text. The erasing is done on a separate vector,
  // so the configuration keeps its locales.
  std::erase_if(locales, [&](const auto& locale) { return locale->stringForStringReference(reference).has_value(); });
  return locales;
}

std::vector<std::uint16_t> Validator::localeIndicesMissingLocalizedString(Reference reference,
                                                                          const Configuration& configuration) {
  std::vector<std::uint16_t> indexes;
  for (const auto& locale : localesMissingLocalizedString(reference, configuration)) {
    indexes.push_back(locale->descriptorIndex());
  }
  return indexes;
}

}  // namespace kelvane
