/*
 * Checks the XML element tree and XMLText, a string that keeps short contents inside itself. The
 * element tests build small trees and look at order, lookup and equality. Elements hold their
 * children and attributes by value, so several tests change a copy and then make sure that the
 * original differs.
 */
#include "kelvane/platform/xml.h"

#include <algorithm>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(XMLElement, KeepsChildrenAndAttributesInOrder) {
  XMLElement root("root", {{"b", "1"}, {"a", "2"}});
  // add returns the new child, so the leaf goes into the second b and not into the root.
  root.add({"b"}).add({"leaf", "3"});
  root.setAttribute("z", "old");
  root.setAttribute("y", "4");
  // Setting an existing attribute replaces its value in place, so z stays ahead of y.
  root.setAttribute("z", "5");
  EXPECT_EQ(root.description(), R"(<root z="5" y="4"><b>1</b><a>2</a><b><leaf>3</leaf></b></root>)");

  // The first of two children named b is found; a leaf one level deeper is not.
  EXPECT_EQ(root.child("b")->text, "1");
  EXPECT_EQ(root.child("leaf"), nullptr);
  EXPECT_EQ(*root.attribute("y"), "4");
  EXPECT_EQ(root.attribute("b"), nullptr);

  XMLElement copy = root;
  EXPECT_EQ(copy, root);
  // The change is two levels down, so equality has to compare whole subtrees.
  copy.children.back().children.front().text = "changed";
  EXPECT_NE(copy, root);
}

TEST(XMLText, HoldsShortAndLongTextsAlike) {
  // 23 bytes are held inside, 24 on the heap: both sides of the line, and the empty text.
  for (const std::string& original :
       {std::string(), std::string("a"), std::string("localized_description"), std::string("01234567890123456789012"),
        std::string("012345678901234567890123"), std::string(300, 'x')}) {
    SCOPED_TRACE(original.size());
    XMLText text(original);
    EXPECT_EQ(text, original);
    EXPECT_EQ(text.size(), original.size());
    EXPECT_EQ(text.c_str()[original.size()], '\0');
    EXPECT_EQ(text.empty(), original.empty());

    XMLText copy = text;
    XMLText moved = std::move(text);
    EXPECT_EQ(copy, original);
    EXPECT_EQ(moved, original);
    EXPECT_TRUE(text.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty

    copy = copy;  // NOLINT(misc-redundant-expression): assigning itself keeps it
    EXPECT_EQ(copy, original);
    // The source lies in the target's own buffer. Of 24 bytes 12 remain, which would fit inside
    // the object while their source is still on the heap, so that buffer must not be freed before
    // the copy.
    moved = std::string_view(moved).substr(original.size() / 2);  // a part of itself
    EXPECT_EQ(moved, original.substr(original.size() / 2));
    moved = copy;
    EXPECT_EQ(moved, copy);
  }
}

TEST(XMLText, ComparesWithViewsAndStrings) {
  const XMLText name("signal_type");
  EXPECT_TRUE(name == "signal_type");
  EXPECT_TRUE(std::string("signal_type") == name);
  EXPECT_TRUE(name != std::string_view("signal"));
  EXPECT_LT(name, "signal_typf");
  EXPECT_EQ(name.str() + "s", "signal_types");

  const XMLElement root("root", {{"b"}, {"signal_type", "2"}});
  // The projection compares each name with a view directly, without building a string.
  const auto found = std::ranges::find(root.children, std::string_view("signal_type"), &XMLElement::name);
  ASSERT_NE(found, root.children.end());
  EXPECT_EQ(found->text, "2");
}

TEST(XMLElement, CopiesAttributesDeeply) {
  XMLElement original("value");
  original.setAttribute("xsi:type", "T0002");
  XMLElement copy = original;
  copy.setAttribute("xsi:type", "T0003");
  EXPECT_EQ(*original.attribute("xsi:type"), "T0002");
  EXPECT_NE(copy, original);

  // Assigning replaces the attribute the target already had instead of adding to it.
  copy = original;
  EXPECT_EQ(copy, original);
  EXPECT_NE(XMLElement("value"), original);
}

}  // namespace
}  // namespace kelvane
