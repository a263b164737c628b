// The engine console's commands: one line each, read from standard input or
// given as arguments, answered with tab-separated lines:
//
//   type CODE            cands<TAB>w1<TAB>w2...   (then split<TAB>TEXT for pinyin,
//                                                  readings<TAB>r1... on the nine-key pad)
//   pick N               commit<TAB>TEXT and assoc<TAB>w1...   or
//                        partial<TAB>TEXT and the lines of `type` for the rest
//   method py9|py26|wb26, traditional on|off, reset, contacts NAME1,NAME2,...
//   help
//
// A bad command prints error<TAB>message and the console goes on.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/engine/ConsoleModel.h"

namespace tavrini::console {

struct Options {
  std::string dictFolder;  // each ends with "/"
  std::string userFolder;
  std::string method = "py26";
  bool traditional = false;
  size_t maxShown = 10;
};

// Engine input method of a console method name; 0 for an unknown name.
int InputMethodOf(const std::string& name);

class Console {
 public:
  // Starts the engine on the options' folders.
  explicit Console(const Options& options);
  // Releases the engine.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Execute(const std::string& line, std::ostream& out);
  void Run(std::istream& in, std::ostream& out, bool prompt);

  static const char* Help();

 private:
  enum class ListKind { None, Candidates, Association };

  void PrintCandidates(const std::vector<std::string>& words, std::ostream& out);
  void PrintWords(const char* tag, const std::vector<std::string>& words, std::ostream& out) const;
  void DoType(const std::string& code, std::ostream& out);
  void DoPick(const std::string& argument, std::ostream& out);

  Options m_options;
  ConsoleModel m_model;
  std::vector<std::string> m_list;
  ListKind m_listKind = ListKind::None;
};

}  // namespace tavrini::console
