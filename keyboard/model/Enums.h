// The enumerations that the keyboard's parts pass to one another: modes,
// layouts, controls and states. Four of them leave the process or reach the
// engine by raw value (InputMode, KeyboardType and CharacterSet are stored in
// the settings, InputMethod is the engine's input-method number), so their raw
// values are fixed.
#pragma once

#include <optional>

namespace tavrini::keyboard {

enum class InputMode : long { Unknown = -1, English = 0, ChineseABC = 1, ChineseWB = 2 };

enum class InputMethod : long { PY_26 = 1, PY_9G = 2, WB_26 = 3, WB_9G = 4 };

enum class KeyboardType : long { Unknown = -1, T9 = 0, ABC = 1, Number = 2, Cand = 3, Symbol = 4 };

// Nothing reports `Undefined`; it only stands for "no control".
enum class ControlType : long { Undefined = -1, Table = 0, Button = 1, UIButton = 2, CollectionViewCell = 3 };

enum class KeyboardStyle : long { White = 0, Black = 1 };

// Nothing produces `Vibrate` or `SoundAndVibrate`.
enum class PressKeySoundType : long { None = -1, Sound = 0, Vibrate = 1, SoundAndVibrate = 2 };

enum class CharacterSet : long { Simplified = 1, Traditional = 2 };

// The controller's record of the last composition event; nothing produces `Edit`.
enum class InputState { Initial, Enter, Edit, Select, Sp };

// Nothing in the keyboard uses it.
enum class NumberPadViewImageState : long { Normal = 0, Highlighted = 1, Selected = 2, Disabled = 3 };

// The range of raw values of each enumeration: every value in it is a case.
template <typename E>
struct RawRange;
template <>
struct RawRange<InputMode> {
  static constexpr long first = -1, last = 2;
};
template <>
struct RawRange<InputMethod> {
  static constexpr long first = 1, last = 4;
};
template <>
struct RawRange<KeyboardType> {
  static constexpr long first = -1, last = 4;
};
template <>
struct RawRange<ControlType> {
  static constexpr long first = -1, last = 3;
};
template <>
struct RawRange<KeyboardStyle> {
  static constexpr long first = 0, last = 1;
};
template <>
struct RawRange<PressKeySoundType> {
  static constexpr long first = -1, last = 2;
};
template <>
struct RawRange<CharacterSet> {
  static constexpr long first = 1, last = 2;
};
template <>
struct RawRange<NumberPadViewImageState> {
  static constexpr long first = 0, last = 3;
};

// The case whose raw value is `raw`, or nothing (fromRaw<InputMode>(3) is empty).
template <typename E>
constexpr std::optional<E> fromRaw(long raw) {
  if (raw < RawRange<E>::first || raw > RawRange<E>::last) return std::nullopt;
  return static_cast<E>(raw);
}

template <typename E>
constexpr long toRaw(E value) {
  static_assert(RawRange<E>::first <= RawRange<E>::last);
  return static_cast<long>(value);
}

}  // namespace tavrini::keyboard
