/*
 * Checks the formatter in its three directions: from an object to text, from finished text to an
 * address, and on text still being typed, which it may complete or refuse. Tables pair an input
 * with either the resulting text or the error message, so one comparison covers success and
 * failure.
 */
#include "kelvane/interface/mac_address_formatter.h"

#include <gtest/gtest.h>

#include "kelvane/platform/localization.h"
#include "tests/support/hex.h"

namespace kelvane {
namespace {

using Formatter = AVBMACAddressFormatter;
using test::hex;

TEST(MACAddressFormatter, ShowsAddressesAndTheStartOfData) {
  EXPECT_EQ(Formatter::stringForObjectValue(AVBMACAddress::fromInteger(0x0A0B0C0D0E0F)), "0a:0b:0c:0d:0e:0f");
  EXPECT_EQ(Formatter::stringForObjectValue(hex("01 02 03 04 05 06 07")), "01:02:03:04:05:06");
  // Fewer than six bytes end in a colon, as an unfinished address would. An unsupported type gives
  // nullopt, which differs from the empty text for empty data.
  EXPECT_EQ(Formatter::stringForObjectValue(hex("aa bb cc")), "aa:bb:cc:");
  EXPECT_EQ(Formatter::stringForObjectValue(Bytes()), "");
  EXPECT_EQ(Formatter::stringForObjectValue(42), std::nullopt);
}

TEST(MACAddressFormatter, ReadsOnlySixPiecesThatParse) {
  // A trailing colon makes a seventh, empty piece, which gets the same message as too few. Five
  // colons make six empty pieces, so the count passes and the parsing fails.
  const std::pair<const char*, const char*> cases[] = {
      {"91:E0:F0:0:FE:1", "91:e0:f0:00:fe:01"},
      {"91:e0:f0:00:fe", "MAC Address does not have enough components"},
      {"91:e0:f0:00:fe:01:", "MAC Address does not have enough components"},
      {"91:e0:f0:00:fe:zz", "Non-hexadecimal characters in string"},
      {":::::", "Non-hexadecimal characters in string"},
  };
  for (const auto& [text, expected] : cases) {
    const auto address = Formatter::getObjectValue(text);
    EXPECT_EQ(address ? address->stringRepresentation() : address.error().localizedDescription(), expected) << text;
  }
}

TEST(MACAddressFormatter, ChecksATextWhileItIsTyped) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"aa", "aa:"},
      {"aa:", "aa:"},
      {"aa:bb:c", "aa:bb:c"},
      {"aa:bb:cc:dd:EE", "aa:bb:cc:dd:EE:"},
      {"aa:bb:cc:dd:ee:ff", "aa:bb:cc:dd:ee:ff"},
      {"aa:bb:cc:dd:ee:ff:00", "Too many components in the MAC Address"},
      {"aab", "Too many nibbles in a byte"},
      {"ag:123", "Non-hexadecimal characters in string"},
      {"aé", "Non-hexadecimal characters in string"},
  };
  for (const auto& [typed, expected] : cases) {
    SCOPED_TRACE(typed);
    std::string text = typed;
    TextRange selection{.location = typed.size()};
    const auto edit = Formatter::isPartialStringValid(text, selection);
    EXPECT_EQ(edit ? text : edit.error().localizedDescription(), expected);
    // A refused text must stay as typed. When "aa" becomes "aa:", the caret moves from 2 to 3 to
    // stay at the end.
    EXPECT_EQ(edit == Formatter::Edit::Replaced, text != typed);
    EXPECT_EQ(selection, TextRange{.location = text.size()});
  }
}

TEST(MACAddressFormatter, TranslatesItsMessagesWithTheApplicationsTable) {
  setTranslations(StringTable::Application, {{"MAC Address does not have enough components", "Zu kurz"}});
  EXPECT_EQ(Formatter::getObjectValue("aa").error().localizedDescription(), "Zu kurz");
  // The table is shared by the whole process, so it is emptied again for later tests.
  setTranslations(StringTable::Application, {});
}

}  // namespace
}  // namespace kelvane
