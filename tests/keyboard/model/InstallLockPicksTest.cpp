// Dictionary picks while the keyboard's installer holds its lock, or the
// process has no descriptor to take it with: each is kept, said once per
// reason, and counted by the first pick that can.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "keyboard/model/EngineInstallation.h"
#include "os/HeldElsewhere.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/Processes.h"

namespace {

using facadetest::EngineTest;
using facadetest::Lines;
using facadetest::NoDescriptorLeft;
using facadetest::PickNewWord;

TEST_F(EngineTest,
       DictionaryPicksKeptWhileTheInstallLockIsHeldOrCannotBeTakenAreCountedByTheFirstPickThatCan) {
  // The installer's lock as the keyboard lends it, of the folder it installs into.
  const std::string folder = dir_.path().string();
  tavrini::platform::ArchiveInstall request;
  request.destination = folder;
  const CLexiconWrapper::Installation installation =
      tavrini::keyboard::EngineInstallation(request, false, std::make_shared<tavrini::os::HeldElsewhere>());
  tavrini::test::ServingProcess holder([folder, descriptor = -1](const std::string& request) mutable {
    if (request == "hold") {
      descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      return std::string(descriptor >= 0 && flock(descriptor, LOCK_EX) == 0 ? "done" : "failed");
    }
    close(descriptor);
    return std::string("done");
  });
  CLexiconWrapper::release();
  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder(), installation);
  const facadetest::ListedEntry phrase{PY_26, "nihao", "你好", MB_PY_PHRASE};
  const auto pick = [&] {
    ASSERT_NE(facadetest::FindListed(phrase), nullptr);
    EXPECT_TRUE(CLexiconWrapper::selectCand(phrase.word, {}, ""));
  };
  const auto count = [&] { return facadetest::FindListed(phrase)->m_nFreq; };
  const int32_t before = count();

  ASSERT_EQ(holder.Ask("hold"), "done");
  testing::internal::CaptureStderr();
  for (int k = 0; k < 10; ++k) pick();
  ASSERT_EQ(holder.Ask("let go"), "done");
  // Free, but this process has no descriptor left to take it with.
  ASSERT_NE(facadetest::FindListed(phrase), nullptr);
  {
    const NoDescriptorLeft limit;
    EXPECT_TRUE(CLexiconWrapper::selectCand(phrase.word, {}, ""));
  }
  const int32_t kept = count();
  // A pick that writes to the user database, not to the dictionaries,
  // counts what the dictionaries kept.
  EXPECT_TRUE(PickNewWord(0));
  const std::string said = testing::internal::GetCapturedStderr();

  EXPECT_EQ(kept, before);
  EXPECT_EQ(count(), before + 11);
  pick();
  EXPECT_EQ(count(), before + 12);
  // Each reason once: held by another process, and out of descriptors.
  EXPECT_EQ(Lines(said), 2u) << said;
  EXPECT_NE(said.find("another process holds the installation lock of " + folder +
                      "; picks are kept and counted in the dictionaries once it is free\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("cannot lock " + folder + " for installing: " + std::strerror(EMFILE) +
                      "; picks are kept and tried again at the next pick\n"),
            std::string::npos)
      << said;
}

}  // namespace
