/*
 * Checks how driver results turn into errors and how errors describe themselves.
 */
#include "kelvane/platform/error.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(Error, DriverResultsBecomeErrorsOfTheLibrarysDomain) {
  EXPECT_TRUE(toResult(KSReturn::Success));
  const Error timeout = toResult(KSReturn::Timeout).error();
  EXPECT_EQ(timeout, Error("AVBErrorDomain", 0xE00002D6));
  EXPECT_TRUE(timeout.is(KSReturn::Timeout));
  EXPECT_FALSE(timeout.is(KSReturn::Error));
  // The same code in another domain is a different error.
  EXPECT_FALSE(Error("Other", 0xE00002D6).is(KSReturn::Timeout));
}

TEST(Error, DescribesItselfWithOrWithoutAText) {
  EXPECT_EQ(Error(KSReturn::Timeout).localizedDescription(), "AVBErrorDomain error 0xe00002d6");
  // Driver codes are shown in hexadecimal, this one as signed decimal. A supplied text replaces
  // the generated one and follows the code in description().
  const Error error("Other", -3, {{"LocalizedDescription", "Out of tea"}});
  EXPECT_EQ(error.localizedDescription(), "Out of tea");
  EXPECT_EQ(error.description(), "Other error -3: Out of tea");
}

}  // namespace
}  // namespace kelvane
