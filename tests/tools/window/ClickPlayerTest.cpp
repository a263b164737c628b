// The line that says why key clicks are silent names what is missing: the
// sound file when it does not open, the device when the file is there.
#include <canberra.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "tools/window/ClickPlayer.h"

namespace {

using tavrini::window::ClickPlayer;

TEST(ClickPlayerTest, TheSilenceNamesWhatIsMissing) {
  const std::string file = "/b/keyclick.wav";
  const struct {
    int fileError;
    int code;
    std::string reason;
  } cases[] = {
      // The library's "not found" with the file there: no device.
      {0, CA_ERROR_NOTFOUND, "no sound device to play /b/keyclick.wav on"},
      {0, CA_ERROR_NODRIVER, "no sound device to play /b/keyclick.wav on"},
      {0, CA_ERROR_NOTAVAILABLE, "no sound device to play /b/keyclick.wav on"},
      // The file itself, whatever the library made of it.
      {ENOENT, CA_ERROR_NOTFOUND, "/b/keyclick.wav: No such file or directory"},
      {EACCES, CA_ERROR_ACCESS, "/b/keyclick.wav: Permission denied"},
      {0, CA_ERROR_CORRUPT, "/b/keyclick.wav: File or data corrupt"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClickPlayer::silenceReason(file, c.fileError, c.code), c.reason);
}

}  // namespace
