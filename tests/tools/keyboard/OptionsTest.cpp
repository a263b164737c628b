// The simulator and the keyboard's bench, as every tool: --help (or -h)
// answers the usage on standard output with exit status 0, and an option the
// program does not know is refused in one line on standard error with 2.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/tools/ExampleLines.h"

namespace {

TEST(ProgramOptionsTest, HelpIsAnsweredAndAnUnknownOptionRefused) {
  std::vector<std::pair<std::string, std::string>> programs = {{"tavrini-keyboard", TAVRINI_KEYBOARD_EXE}};
#ifdef TAVRINI_KEYBOARD_BENCH_EXE
  programs.emplace_back("tavrini-keyboard-bench", TAVRINI_KEYBOARD_BENCH_EXE);
#endif
  const tavrini::test::TempDir dir;
  const std::string errors = (dir.path() / "errors").string();
  for (const auto& [name, path] : programs) {
    const struct {
      std::string arguments;
      int status;
      std::string output;  // what standard output begins with
      std::string said;    // standard error
    } cases[] = {
        {"--help", 0, "usage: " + name + " ", ""},
        {"-h", 0, "usage: " + name + " ", ""},
        {"--frobnicate", 2, "", name + ": unknown option --frobnicate (see --help)\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(name + " " + c.arguments);
      const exampletest::ShellResult run =
          exampletest::RunShell("'" + path + "' " + c.arguments + " </dev/null 2>'" + errors + "'");
      EXPECT_EQ(run.status, c.status);
      EXPECT_TRUE(c.output.empty() ? run.output.empty() : run.output.starts_with(c.output)) << run.output;
      EXPECT_EQ(tavrini::test::ReadFile(errors), c.said);
    }
  }
}

}  // namespace
