// Property lists and XML, on into the validator and the twin maker. An input is a list of edits to a valid model, in
// any of its three forms: the property list, the XML, and the descriptors as an entity would send them.

#include <string>
#include <tuple>

#include "fuzz/fuzzer.h"
#include "fuzz/models.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/model/makers/local_model_maker.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/virtual/validator/validator.h"
#include "tests/support/hex.h"
#include "tests/virtual/validator/valid_model.h"

namespace kelvane::fuzz {
namespace {

using Model = std::shared_ptr<AVB17221AEMEntity>;
using Validator = AVBCustomVirtualAudioEntityAEMValidator;

// The bytes of an edit begin with the 16-bit number of a node or a descriptor.
enum class Kind : std::uint8_t {
  FullModel,       // Start from that in place of the small one, which passes the validator.
  PlistEdit,       // Then an `Edit` and its argument.
  XMLEdit,         // Likewise.
  DescriptorEdit,  // Then a 16-bit offset from the descriptor's end, and the bytes to put there.
};

enum class Edit : std::uint8_t { Remove, Repeat, Graft, Number, Flip, Text, Other, Count };

constexpr std::size_t kMaximumNodes = 5000;  // Beyond this a tree only gets slower.
constexpr std::uint64_t kRemoteAddress = 0x020000000001;

// What the edits need of the two kinds of tree.

std::vector<Plist*> childrenOf(Plist& node) {
  std::vector<Plist*> children;
  if (auto* array = node.array()) {
    for (Plist& element : *array) children.push_back(&element);
  } else if (auto* dictionary = node.dictionary()) {
    for (auto& entry : *dictionary) children.push_back(&entry.second);
  }
  return children;
}

std::vector<XMLElement*> childrenOf(XMLElement& node) {
  std::vector<XMLElement*> children;
  for (XMLElement& child : node.children) children.push_back(&child);
  return children;
}

std::vector<Plist>* listOf(Plist& node) { return node.array(); }
std::vector<XMLElement>* listOf(XMLElement& node) { return &node.children; }

void graft(Plist& node, Plist other) { node = std::move(other); }
void graft(XMLElement& node, XMLElement other) {
  other.name = node.name;
  node = std::move(other);
}

void setValue(Plist& node, Edit edit, ByteView bytes) {
  ByteReader reader(bytes);
  const std::uint64_t number = ByteReader(bytes).number(std::min(bytes.size(), sizeof number));
  if (edit == Edit::Number) {
    node = number;
  } else if (edit == Edit::Flip) {
    node = node.numberOr<std::uint64_t>() ^ std::uint64_t{1} << number % 64;
  } else if (edit == Edit::Text) {
    node = std::string(bytes.begin(), bytes.end());
  } else {
    const Plist others[] = {toBytes(bytes), reader.read<double>(), static_cast<std::int8_t>(number),
                            true,           Plist::Array(),        Plist::Dictionary()};
    node = others[bytes.size() % std::size(others)];
  }
}

void setValue(XMLElement& node, Edit edit, ByteView bytes) {
  const std::uint64_t number = ByteReader(bytes).number(std::min(bytes.size(), sizeof number));
  const std::string text(bytes.begin(), bytes.end());
  if (edit == Edit::Number) {
    node.text = formatted("%" PRIx64, number);
  } else if (edit == Edit::Flip) {
    if (node.text.empty()) return;
    std::string flipped = node.text.str();
    flipped[number / 16 % flipped.size()] = "0123456789abcdef"[number % 16];
    node.text = flipped;
  } else if (edit == Edit::Text) {
    node.text = text;
  } else if (const auto attributes = node.attributes(); attributes.empty()) {
    node.name = text;
  } else {
    const std::string key = attributes[number % attributes.size()].first;
    node.setAttribute(key, text);
  }
}

template <class Node>
struct Place {
  Node* node;
  Node* parent;
};

// Every node below `root`.
template <class Node>
void collect(Node& root, std::vector<Place<Node>>& places) {
  for (Node* child : childrenOf(root)) {
    places.push_back({child, &root});
    collect(*child, places);
  }
}

template <class Node>
void apply(Node& root, ByteView step) {
  std::vector<Place<Node>> places;
  collect(root, places);
  if (places.empty() || places.size() > kMaximumNodes) return;

  ByteReader reader(step);
  const auto [node, parent] = places[reader.u16() % places.size()];
  const auto edit = static_cast<Edit>(reader.u8() % std::to_underlying(Edit::Count));
  std::vector<Node>* siblings = listOf(*parent);
  if (edit == Edit::Remove && siblings) {
    siblings->erase(siblings->begin() + (node - siblings->data()));
  } else if (edit == Edit::Remove) {
    *node = {};
  } else if (edit == Edit::Repeat) {
    std::vector<Place<Node>> below;
    collect(*node, below);
    const std::size_t times = std::min<std::size_t>(reader.u8(), kMaximumNodes / (below.size() + 1));
    if (siblings) siblings->insert(siblings->end(), times, Node(*node));
  } else if (edit == Edit::Graft) {
    graft(*node, *places[reader.u16() % places.size()].node);
  } else {
    setValue(*node, edit, reader.rest());
  }
}

// Unlike the stored forms, this leaves indexes that are out of order or taken twice, and counts that are wrong.
void editDescriptor(const Model& model, ByteView step) {
  const ModelObjects objects = test::allDescriptors(model);
  ByteReader reader(step);
  AVB17221AEMModelObject& object = *objects[reader.u16() % objects.size()];
  Bytes descriptor = object.descriptorData();
  const std::size_t offset = descriptor.size() - reader.u16() % descriptor.size();
  patch(descriptor, offset, reader.rest());
  if (ByteReader(descriptor).read<DescriptorType>() == object.descriptorType()) object.updateWithDescriptor(descriptor);
}

// What lasts from one input to the next, unchanged.
struct Fixtures {
  Fixtures() {
    network.addInterface({.name = "host"});
    interface = AVBEthernetInterface::create("host");
  }

  const Plist small = test::validModel()->plistRepresentation();
  const Plist full = fullModel(1)->plistRepresentation();
  InMemoryNetwork network;
  std::shared_ptr<AVBInterface> interface;
};

void makeTwin(const Model& model, AVBInterface& interface) {
  const auto [twin, mappings] = AVB17221AEMLocalModelMaker::localEntityModelForEntityModel(
      model, interface, AVBMACAddress::fromInteger(kRemoteAddress));
  check(twin != nullptr, "every model has a twin");
  for (const auto& [place, remote] : mappings.localToRemote()) {
    check(twin->objectOfType(place.descriptorType, place.descriptorIndex, place.configurationIndex) != nullptr,
          "the tables name only what the twin has");
  }
  for (const auto& object : test::allDescriptors(twin)) std::ignore = object->descriptorData();
}

void use(const Model& model, AVBInterface& interface) {
  std::ignore = Validator::validateCustomVirtualAudioEntityWithModel(model);
  makeTwin(model, interface);
  for (const auto& object : test::allDescriptors(model)) {
    std::ignore = std::tuple(object->descriptorData(), object->localizedModelObjectName(), object->allSourceObjects());
  }
}

}  // namespace

std::vector<Input> seeds() {
  constexpr std::uint16_t kStride = 37;  // A prime, so that the edits land all over any tree.
  constexpr int kRounds = 6;
  const Bytes arguments[] = {{}, {2}, {0, 9}, {1}, {3}, {'e', 'n'}, test::hex("7ff0000000000000")};
  static_assert(std::size(arguments) == std::to_underlying(Edit::Count));

  std::vector<Input> inputs;
  std::uint16_t node = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (std::uint8_t edit = 0; edit < std::size(arguments); ++edit) {
      Input& input = inputs.emplace_back();
      if (round % 3 == 0) input.emplace_back(Kind::FullModel, Bytes());
      input.emplace_back(Kind::PlistEdit, packed(arguments[edit], node += kStride, edit));
      input.emplace_back(round % 2 == 0 ? Kind::PlistEdit : Kind::XMLEdit,
                         packed(arguments[edit], node += kStride, edit));
      input.emplace_back(Kind::DescriptorEdit, packed(Bytes{1}, node += kStride, std::uint16_t(2 * edit + 1)));
    }
  }
  return inputs;
}

void run(const Input& input) {
  static const Immortal<Fixtures> fixtures;
  const auto forEach = [&](Kind kind, auto edit) {
    for (const Step& step : input) {
      if (Kind{step.kind} == kind) edit(step.bytes);
    }
  };

  Plist plist = has(input, Kind::FullModel) ? fixtures->full : fixtures->small;
  forEach(Kind::PlistEdit, [&](ByteView step) { apply(plist, step); });
  auto model = std::make_shared<AVB17221AEMEntity>();
  if (!model->updateWithPlistEntry(plist)) return;

  if (has(input, Kind::XMLEdit)) {
    XMLElement xml = model->xmlRepresentation();
    forEach(Kind::XMLEdit, [&](ByteView step) { apply(xml, step); });
    model = std::make_shared<AVB17221AEMEntity>();
    if (!model->updateWithXML(xml)) return;
  }

  forEach(Kind::DescriptorEdit, [&](ByteView step) { editDescriptor(model, step); });
  use(model, *fixtures->interface);

  // This takes longer than all the rest.
  constexpr std::size_t kEvery = 4;
  if (input.size() % kEvery == 0) exercise(*model);
}

}  // namespace kelvane::fuzz
