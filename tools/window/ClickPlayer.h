// The key click made audible on the desktop: the keyboard records every
// system sound it plays (ui::SystemSound), and the window installs this
// player, which hands the click to the desktop's event-sound library.
//
// Playing opens the sound device and reads the file, which can take
// milliseconds; it happens on a thread of the player's own, so a key press
// never waits for it. Where there is no sound device the first click fails;
// the failure is told in one line on standard error, and the player does not
// try again: later clicks are dropped at once, silently.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace tavrini::window {

class ClickPlayer {
 public:
  explicit ClickPlayer(std::filesystem::path soundFile);
  ~ClickPlayer();
  ClickPlayer(const ClickPlayer&) = delete;
  ClickPlayer& operator=(const ClickPlayer&) = delete;

  // Asks for one click and returns at once; clicks asked for while the
  // player is busy are merged into one, and after a failure they are dropped.
  void play();

  // The player of the system sounds: the keyboard click plays the file,
  // other sounds play nothing. Removed again when the player goes.
  void installAsSystemSoundPlayer();

  // Why the clicks are silent, for the one line that says so: the sound
  // library answered `code` to playing `soundFile`. The library's "not
  // found" is said of a missing device as of a missing file: the file is
  // tried for reading, and with the file there, it is the device that is
  // missing; without it, the reason it cannot be read is given.
  static std::string silenceReason(const std::string& soundFile, int code);

 private:
  void run();

  const std::string soundFile_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool pending_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  bool installed_ = false;
  std::thread thread_;
};

}  // namespace tavrini::window
