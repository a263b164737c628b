// Raw values of the shared enumerations: four of them are stored or reach the
// engine, so a changed number would break stored settings or the engine.
#include <gtest/gtest.h>

#include <unordered_set>

#include "keyboard/model/Enums.h"

namespace {

using namespace tavrini::keyboard;

TEST(EnumsTest, RawValuesConvertBothWaysAndOnlyInRange) {
  EXPECT_EQ(fromRaw<InputMode>(-1), InputMode::Unknown);
  EXPECT_EQ(fromRaw<InputMode>(3), std::nullopt);
  EXPECT_EQ(fromRaw<KeyboardType>(5), std::nullopt);
  EXPECT_EQ(toRaw(KeyboardType::Symbol), 4);
  EXPECT_EQ(fromRaw<CharacterSet>(0), std::nullopt);
  EXPECT_EQ(fromRaw<CharacterSet>(2), CharacterSet::Traditional);
  EXPECT_EQ(toRaw(InputMethod::PY_26), 1);
  EXPECT_EQ(fromRaw<InputMethod>(0), std::nullopt);
  EXPECT_EQ(fromRaw<InputMethod>(5), std::nullopt);
  EXPECT_EQ(fromRaw<KeyboardStyle>(-1), std::nullopt);
  EXPECT_EQ(fromRaw<PressKeySoundType>(2), PressKeySoundType::SoundAndVibrate);
  EXPECT_EQ(fromRaw<NumberPadViewImageState>(4), std::nullopt);

  // Every value in a range round-trips.
  for (long raw = -1; raw <= 4; ++raw) EXPECT_EQ(toRaw(*fromRaw<KeyboardType>(raw)), raw);
  for (long raw = -1; raw <= 2; ++raw) EXPECT_EQ(toRaw(*fromRaw<InputMode>(raw)), raw);
}

TEST(EnumsTest, NamelessControlCaseDiffersFromEveryOtherAndHashesApart) {
  const ControlType nameless = *fromRaw<ControlType>(-1);
  std::unordered_set<ControlType> others = {ControlType::Table, ControlType::Button, ControlType::UIButton,
                                            ControlType::CollectionViewCell};
  EXPECT_EQ(others.count(nameless), 0u);
  for (ControlType other : others) EXPECT_NE(nameless, other);
  others.insert(nameless);
  EXPECT_EQ(others.size(), 5u);
}

}  // namespace
