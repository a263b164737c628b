// tavrini-app from the outside: the headless render, its arguments, and the
// usage log it leaves in the app's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/Image.h"
#include "tests/support/TestSupport.h"

namespace {

using tavrini::test::TempDir;

// Runs the program with `arguments` in a fresh home; returns its exit status.
int runApp(const TempDir& dir, const std::string& arguments) {
  const std::string command = "TAVRINI_HOME='" + dir.file("home") + "' '" TAVRINI_APP_PROGRAM "' " +
                              arguments + " >'" + dir.file("out") + "' 2>'" + dir.file("err") + "'";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AppProgram, RendersTheAboutScreenHeadless) {
  TempDir dir;
  ASSERT_EQ(runApp(dir, "--render '" + dir.file("about.png") + "'"), 0)
      << tavrini::test::ReadFile(dir.file("err"));
  auto image = tavrini::ui::Image::fromFile(dir.file("about.png"), 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size().width, 320);
  EXPECT_EQ(image->size().height, 568);
  // Launching started the reporter once, in the app's data folder.
  std::string log = tavrini::test::ReadFile(dir.path() / "home" / "TavriniIME" / "usage.log");
  EXPECT_NE(log.find("key=b3a8e0714c2f96d5e17a0c4b\tpolicy=0\tchannel=tr\n"), std::string::npos) << log;
}

TEST(AppProgram, BadArgumentsAreRefusedWithAClearLine) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  TempDir dir;
  const Case cases[] = {
      {"--render", 2, "--render needs a file name"},
      {"--frobnicate", 2, "unknown argument: --frobnicate"},
      {"--render '" + dir.file("no/such/folder/x.png") + "'", 1, "cannot write"},
      {"--help", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(runApp(dir, c.arguments), c.status);
    EXPECT_NE(tavrini::test::ReadFile(dir.file("err")).find(c.message), std::string::npos);
  }
  EXPECT_NE(tavrini::test::ReadFile(dir.file("out")).find("usage: tavrini-app"), std::string::npos);
}

}  // namespace
