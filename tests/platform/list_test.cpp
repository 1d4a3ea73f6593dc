/*
 * Checks that copies of a list share storage, that appending makes a new list instead, and that an
 * empty list can be read past its end.
 */
#include "kelvane/platform/list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(List, CopiesShareElementsThatAppendingLeavesAlone) {
  List<int> list{1, 2};
  const List<int> snapshot = list;
  EXPECT_EQ(snapshot.data(), list.data());
  list = list.appending(3);
  EXPECT_THAT(snapshot, testing::ElementsAre(1, 2));
  EXPECT_EQ(list, (List<int>{1, 2, 3}));
  EXPECT_NE(list, snapshot);
}

TEST(List, EmptyListsAreAlikeAndSafeToRead) {
  const ObjectList<int> list(std::vector<std::shared_ptr<int>>{});
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list, ObjectList<int>());
  EXPECT_EQ(list.begin(), list.end());
  // An index past the end yields null.
  EXPECT_EQ(list.valueAt(0), nullptr);
}

}  // namespace
}  // namespace kelvane
