#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kelvane/model/core/model_object.h"
#include "tests/support/hex.h"

namespace kelvane::test {

/// A linear INT16 value.
inline const std::string kEntry = " fffe 0010 0002 0005 0007 0000 ffff ";

/// Descriptor 0 of `type`, named "Gain", with the latencies 1 and 2 in control domain 3; `rest` begins at offset 80.
inline Bytes blockBytes(const std::string& type, const std::string& rest) {
  return hex(type + " 0000 4761696e 00*60 ffff 00000001 00000002 0003 " + rest);
}

/// A CONTROL with `details` at offset 104.
inline Bytes controlBytes(const std::string& valueType, const std::string& count, const std::string& details) {
  return blockBytes("001a", valueType + " 90e0f00000000004 000003e8 0068 " + count + " 0014 0005 0006 " + details);
}

/// A MATRIX of 2 by 1 with `details` at offset 102.
inline Bytes matrixBytes(const std::string& valueType, const std::string& count, const std::string& details) {
  return blockBytes("001d", valueType + " 90e0f00000000004 0002 0001 0066 " + count + " 0000 0000 " + details);
}

/// An empty object of the registry's class for the type with which `descriptor` begins.
inline std::shared_ptr<AVB17221AEMModelObject> objectFor(ByteView descriptor) {
  return AVB17221AEMModelObject::classForDescriptorType(ByteReader(descriptor).read<DescriptorType>())();
}

template <class T>
std::shared_ptr<T> fromBytes(ByteView descriptor) {
  return AVB17221AEMModelObject::create<T>(descriptor);
}

inline std::shared_ptr<AVB17221AEMModelObject> throughPlist(const AVB17221AEMModelObject& object) {
  auto result = AVB17221AEMModelObject::classForDescriptorType(object.descriptorType())();
  EXPECT_TRUE(result->updateWithPlistEntry(object.plistRepresentation()));
  return result;
}

inline std::shared_ptr<AVB17221AEMModelObject> throughXML(const AVB17221AEMModelObject& object) {
  auto result = AVB17221AEMModelObject::classForDescriptorType(object.descriptorType())();
  EXPECT_TRUE(result->updateWithXML(object.xmlRepresentation()));
  return result;
}

/// `descriptor` must come back byte for byte, and as an equal object, from a copy and from each stored form.
inline void expectRoundTrips(const Bytes& descriptor) {
  const auto object = objectFor(descriptor);
  ASSERT_TRUE(object->updateWithDescriptor(descriptor));
  EXPECT_EQ(object->descriptorData(), descriptor);
  for (const auto& other : {object->copy(), throughPlist(*object), throughXML(*object)}) {
    EXPECT_EQ(other->descriptorData(), descriptor);
    EXPECT_TRUE(*other == *object);
    EXPECT_EQ(other->hash(), object->hash());
  }
}

/// Every truncation of `descriptor`, and every pair of its bytes set to FF FF, must be read within its bounds and leave
/// an object that can be written and read again.
inline void expectDamageIsHarmless(const Bytes& descriptor) {
  const auto use = [&](const Bytes& damaged) {
    const auto object = objectFor(descriptor);
    ASSERT_EQ(object->updateWithDescriptor(damaged), damaged.size() >= 4);
    const Bytes written = object->descriptorData();
    const auto again = objectFor(descriptor);
    ASSERT_TRUE(again->updateWithDescriptor(written));
    EXPECT_GE(again->descriptorData().size(), written.size()) << "a count names more than was written";
  };
  for (std::size_t length = 0; length < descriptor.size(); ++length) use(toBytes(ByteView(descriptor).first(length)));
  for (std::size_t position = 4; position + 1 < descriptor.size(); position += 2) {
    Bytes damaged = descriptor;
    damaged[position] = damaged[position + 1] = 0xff;
    use(damaged);
  }
}

/// "name=text name(child child)": an element's children on one line.
inline std::string outline(const XMLElement& element) {
  std::string text;
  for (const XMLElement& child : element.children) {
    text.append(text.empty() ? "" : " ").append(child.name);
    if (!child.text.empty()) text.append("=").append(child.text);
    if (!child.children.empty()) text += "(" + outline(child) + ")";
  }
  return text;
}

}  // namespace kelvane::test
