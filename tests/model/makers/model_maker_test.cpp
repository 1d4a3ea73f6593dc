#include "kelvane/model/makers/model_maker.h"

#include "kelvane/platform/localization.h"
#include "tests/model/makers/maker_test.h"

namespace kelvane::test {
namespace {

using Maker = AVB17221AEMModelMaker;
using ModelMakerTest = MakerTest;
using testing::ElementsAre;

TEST_F(ModelMakerTest, FillsStringsSevenAtATime) {
  Maker maker;
  std::vector<std::uint16_t> references;
  for (int number = 0; number < 9; ++number) {
    references.push_back(maker.addLocalizedString(std::to_string(number)).word());
  }
  EXPECT_THAT(references, ElementsAre(0, 1, 2, 3, 4, 5, 6, 8, 9));
  EXPECT_EQ(maker.stringWithLocalizedDescription({1, 1}), "8");
  EXPECT_EQ(maker.stringWithLocalizedDescription({2, 0}), std::nullopt);

  setPreferredLanguages({"de-CH", "en"});
  const auto locale = maker.locale();
  maker.resetLocalizedStrings();
  EXPECT_EQ(maker.addLocalizedString("new").word(), 0);
  EXPECT_EQ(locale->localeIdentifier(), "de-CH");
  EXPECT_EQ(locale->strings().size(), 2);
  EXPECT_EQ(locale->stringForStringReference({0, 0}), "0");
}

TEST_F(ModelMakerTest, NamesNoStringOnceTheReferencesHaveRunOut) {
  Maker maker;
  for (int number = 1; number < 8192 * 7; ++number) maker.addLocalizedString("early");
  EXPECT_EQ(maker.addLocalizedString("last").word(), 0xfffe);
  for (int extra = 0; extra < 8; ++extra) EXPECT_EQ(maker.addLocalizedString("too many").word(), 0xffff);
  EXPECT_EQ(maker.locale()->strings().size(), 8192);
  EXPECT_EQ(maker.stringWithLocalizedDescription({0x1fff, 6}), "last");
}

TEST_F(ModelMakerTest, NamesTheEntityAfterThePlatform) {
  DriverFaults faults;
  const auto platform = findService("KSPlatformDevice");
  faults.setProperty(platform, "model", Bytes{'R', 'a', 'c', 'k', 0, 'x'});
  Maker maker;
  maker.addVendorAndModelToStrings();
  const auto entity = maker.entity();
  EXPECT_EQ(maker.stringWithLocalizedDescription(entity->vendorNameString()), "Varnu Inc.");
  EXPECT_EQ(maker.stringWithLocalizedDescription(entity->modelNameString()), "Rack");
  EXPECT_EQ(entity->entityID(), 0xffffffffffffffff);
  EXPECT_EQ(entity->entityModelID(), 0xffffffffffffffff);
  EXPECT_EQ(entity->entityCapabilities(), 0x0508);

  faults.setProperty(platform, "model", {});
  EXPECT_EQ(Maker::systemModelID(), "UNKNOWN_PLATFORM");
  faults.terminate(platform);
  EXPECT_EQ(Maker::systemModelID(), "NO_PLATFORM");
}

TEST_F(ModelMakerTest, MakesLogosOnlyOfPNGFiles) {
  Maker maker;
  EXPECT_FALSE(maker.memoryObjectWithVarnuLogo());
  EXPECT_EQ(maker.stringsIndex(), 0);
  EXPECT_FALSE(maker.memoryObjectWithDeviceLogo());
  EXPECT_EQ(maker.stringWithLocalizedDescription({0, 0}), "Entity Representation");

  Maker::setVendorLogo(Bytes{0x89, 'P', 'N'});
  EXPECT_FALSE(maker.memoryObjectWithVarnuLogo());
  EXPECT_EQ(maker.stringWithLocalizedDescription({0, 1}), "Vendor Logo");

  Maker::setVendorLogo(png(1000));
  const auto logo = maker.memoryObjectWithVarnuLogo();
  Maker::setVendorLogo(std::nullopt);
  ASSERT_TRUE(logo);
  EXPECT_EQ(*logo->data(), png(1000));
  EXPECT_EQ(logo->length(), 1000);
  EXPECT_EQ(logo->maximumLength(), 1000);
  EXPECT_EQ(logo->localizedDescription().word(), 2);
}

}  // namespace
}  // namespace kelvane::test
