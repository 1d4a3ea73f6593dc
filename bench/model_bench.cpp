// Whether the model's costs grow no faster than the model.

#include <array>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/report.h"
#include "tests/support/sample_models.h"

namespace {

using namespace kelvane;

constexpr std::size_t kDescriptorsBesideControls = 17;
constexpr int kRuns = 15;

struct Model {
  explicit Model(std::size_t descriptors) : entity(test::audioEntity(1, descriptors - kDescriptorsBesideControls)) {
    for (const auto& object : objects) wireForms.push_back(object->descriptorData());
  }

  std::shared_ptr<AVB17221AEMEntity> entity;
  ModelObjects objects = test::allDescriptors(entity);
  Plist plist = entity->plistRepresentation();
  XMLElement xml = entity->xmlRepresentation();
  std::vector<Bytes> wireForms;
};

struct Operation {
  const char* name;
  void (*run)(const Model&);
};

constexpr std::array kOperations{
    Operation{"read descriptors",
              [](const Model& model) {
                for (std::size_t i = 0; i < model.objects.size(); ++i) {
                  model.objects[i]->updateWithDescriptor(model.wireForms[i]);
                }
              }},
    Operation{"write descriptors",
              [](const Model& model) {
                for (const auto& object : model.objects) benchmark::DoNotOptimize(object->descriptorData());
              }},
    Operation{"read property list", [](const Model& model) { test::entityFrom(model.plist); }},
    Operation{"write property list", [](const Model& model) { model.entity->plistRepresentation(); }},
    Operation{"read XML", [](const Model& model) { std::make_shared<AVB17221AEMEntity>()->updateWithXML(model.xml); }},
    Operation{"write XML", [](const Model& model) { model.entity->xmlRepresentation(); }},
    Operation{"copy", [](const Model& model) { model.entity->copy(); }},
    Operation{"look each up",
              [](const Model& model) {
                for (const auto& object : model.objects) {
                  benchmark::DoNotOptimize(
                      model.entity->objectOfType(object->descriptorType(), object->descriptorIndex(), 0));
                }
              }},
};

}  // namespace

int main() {
  const Model small(1000);
  const Model large(8000);
  for (const Operation& operation : kOperations) {
    const auto milliseconds = [&](const Model& model) {
      return bench::bestSeconds(kRuns, [&] { operation.run(model); }) * 1e3;
    };
    bench::reportRatio((operation.name + std::string(", 8,000 descriptors")).c_str(), milliseconds(large),
                       "1,000 descriptors", milliseconds(small), "ms", 10);
  }
}
