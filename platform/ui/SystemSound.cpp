// The record of played system sounds and the optional player.
#include "platform/ui/SystemSound.h"

#include <mutex>

namespace tavrini::ui {

namespace {
// All the shared data sits behind one mutex. It is built on first use by the function-local static
// below.
struct State {
  std::mutex mutex;
  std::vector<int> played;
  std::function<void(int)> player;
};
State& state() {
  static State s;
  return s;
}
}  // namespace

void SystemSound::play(int soundId) {
  // The player is copied while the lock is held and called after the lock is released. A player
  // that itself calls play or setPlayer therefore does not wait on the same mutex.
  std::function<void(int)> player;
  {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().played.push_back(soundId);
    player = state().player;
  }
  if (player) player(soundId);
}

std::vector<int> SystemSound::played() {
  std::lock_guard<std::mutex> lock(state().mutex);
  // Returns a copy, so the caller can read it without the lock.
  return state().played;
}

void SystemSound::clearPlayed() {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().played.clear();
}

void SystemSound::setPlayer(std::function<void(int)> player) {
  std::lock_guard<std::mutex> lock(state().mutex);
  state().player = std::move(player);
}

}  // namespace tavrini::ui
