// The line that says why key clicks are silent names what is missing: the
// sound file when it cannot be read, the device when the file is there.
#include <canberra.h>
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestSupport.h"
#include "tools/window/ClickPlayer.h"

namespace {

using tavrini::window::ClickPlayer;

TEST(ClickPlayerTest, TheSilenceNamesWhatIsMissing) {
  const tavrini::test::TempDir dir;
  const std::string there = (dir.path() / "keyclick.wav").string();
  std::ofstream(there) << "RIFF";
  const std::string missing = (dir.path() / "missing.wav").string();
  // Below a file, as a bundle path with a file in a folder's place.
  const std::string belowAFile = there + "/keyclick.wav";
  const struct {
    std::string file;
    int code;
    std::string reason;
  } cases[] = {
      // The library's "not found" with the file there: no device.
      {there, CA_ERROR_NOTFOUND, "no sound device to play " + there + " on"},
      {there, CA_ERROR_NODRIVER, "no sound device to play " + there + " on"},
      {there, CA_ERROR_NOTAVAILABLE, "no sound device to play " + there + " on"},
      {there, CA_ERROR_CORRUPT, there + ": File or data corrupt"},
      // The file itself, whatever the library made of it.
      {missing, CA_ERROR_NOTFOUND, missing + ": No such file or directory"},
      {belowAFile, CA_ERROR_ACCESS, belowAFile + ": Not a directory"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClickPlayer::silenceReason(c.file, c.code), c.reason);
}

}  // namespace
