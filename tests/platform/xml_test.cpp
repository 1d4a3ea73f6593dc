#include "kelvane/platform/xml.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(XMLElement, KeepsChildrenAndAttributesInOrder) {
  XMLElement root("root", {{"b", "1"}, {"a", "2"}});
  root.add({"b"}).add({"leaf", "3"});
  root.setAttribute("z", "old");
  root.setAttribute("y", "4");
  root.setAttribute("z", "5");
  EXPECT_EQ(root.description(), R"(<root z="5" y="4"><b>1</b><a>2</a><b><leaf>3</leaf></b></root>)");

  EXPECT_EQ(root.child("b")->text, "1");
  EXPECT_EQ(root.child("leaf"), nullptr);
  EXPECT_EQ(*root.attribute("y"), "4");
  EXPECT_EQ(root.attribute("b"), nullptr);

  XMLElement copy = root;
  EXPECT_EQ(copy, root);
  copy.children.back().children.front().text = "changed";
  EXPECT_NE(copy, root);
}

}  // namespace
}  // namespace kelvane
