// The key click through libcanberra, on the player's own thread.
#include "tools/window/ClickPlayer.h"

#include <canberra.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/ui/SystemSound.h"
#include "tools/common/TerminationSignals.h"

namespace tavrini::window {

ClickPlayer::ClickPlayer(std::filesystem::path soundFile) : soundFile_(soundFile.string()) {
  // The signals that end the window are the main thread's to take; the
  // player's thread, and the sound library's threads it starts, begin
  // without them.
  const tools::TerminationSignals::HeldBack held;
  thread_ = std::thread([this] { run(); });
}

ClickPlayer::~ClickPlayer() {
  if (installed_) ui::SystemSound::setPlayer(nullptr);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ClickPlayer::play() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_) return;
    pending_ = true;
  }
  wake_.notify_one();
}

void ClickPlayer::installAsSystemSoundPlayer() {
  installed_ = true;
  ui::SystemSound::setPlayer([this](int soundId) {
    if (soundId == ui::SystemSound::kKeyboardClick) play();
  });
}

std::string ClickPlayer::silenceReason(const std::string& soundFile, int code) {
  if (access(soundFile.c_str(), R_OK) != 0) return soundFile + ": " + std::strerror(errno);
  // The output driver's "no such device", or no driver that plays at all.
  if (code == CA_ERROR_NOTFOUND || code == CA_ERROR_NODRIVER || code == CA_ERROR_NOTAVAILABLE)
    return "no sound device to play " + soundFile + " on";
  return soundFile + ": " + ca_strerror(code);
}

void ClickPlayer::run() {
  // Its line, and the sound library's, wait for room on a standard error
  // that nobody reads no longer than the main thread's after a signal: the
  // window's end waits for this thread.
  const tools::TerminationSignals::BoundedWrites bounded;
  ca_context* context = nullptr;
  // Each try without a device costs the library an attempt to open one (and
  // its own lines on standard error): after the first failure, no more tries.
  auto fail = [&](const std::string& reason) {
    // One write, which a cut leaves no stream broken by.
    std::fprintf(stderr, "tavrini-window: key clicks are silent (%s)\n", reason.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    pending_ = false;
  };
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return pending_ || stopping_; });
      if (stopping_) break;
      pending_ = false;
    }
    if (!context) {
      int code = ca_context_create(&context);
      if (code == CA_SUCCESS) {
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Tavrini", nullptr);
        code = ca_context_open(context);
      }
      if (code != CA_SUCCESS) {
        fail(std::string("no sound output: ") + ca_strerror(code));
        break;
      }
    }
    // Returns once the sound has started; the library plays the rest on a
    // thread of its own. A missing device or file fails here.
    const int code = ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, soundFile_.c_str(),
                                     CA_PROP_EVENT_DESCRIPTION, "key click", nullptr);
    if (code != CA_SUCCESS) {
      fail(silenceReason(soundFile_, code));
      break;
    }
  }
  // The context is kept to the end of the process, not destroyed: destroying
  // it unloads the library's output driver while a thread of the driver's
  // may still be running in it (the process then dies at exit, as the
  // sanitized window did now and then when it was closed). Kept here it
  // stays reachable, and one context is all a process ever makes.
  if (context) {
    static ca_context* kept = nullptr;
    if (kept == nullptr) {
      kept = context;
    } else {
      ca_context_destroy(context);
    }
  }
}

}  // namespace tavrini::window
