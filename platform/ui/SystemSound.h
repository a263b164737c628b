// System sounds by number, such as 1104, the keyboard click.
//
// There is no phone speaker here: every play is recorded (tests read the
// record) and handed to a player that a front end may install (the desktop
// window can beep). Playing is meant to happen off the main thread, on the
// low-priority global queue; both calls are safe from any thread.
#pragma once

#include <functional>
#include <vector>

namespace tavrini::ui {

class SystemSound {
 public:
  static constexpr int kKeyboardClick = 1104;

  static void play(int soundId);
  // The sounds played so far, oldest first, and forgetting them (for tests).
  static std::vector<int> played();
  static void clearPlayed();
  // Installs the code that makes the sound audible; none by default.
  static void setPlayer(std::function<void(int soundId)> player);
};

}  // namespace tavrini::ui
