// The engine console's commands: one line each, read from standard input or
// given as arguments, answered with tab-separated lines. The console drives the
// keyboard's own model (IMEModel), so it shows exactly what the keyboard would:
//
//   type CODE            cands<TAB>w1<TAB>w2...   (then split<TAB>TEXT for pinyin,
//                                                  readings<TAB>r1... on the nine-key pad)
//   pick N               commit<TAB>TEXT and assoc<TAB>w1...   or
//                        partial<TAB>TEXT and the lines of `type` for the rest
//   row TEXT             the lines of `type` after choosing a reading (nine-key pad)
//   back                 the lines of `type` after one backspace
//   method py9|py26|wb26, traditional on|off, reset, contacts NAME1,NAME2,...
//   help
//
// `row` and `back` answer idle when nothing is being composed. A bad command
// prints error<TAB>message; Execute then answers false, and the console goes on
// with the next command it is given.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "keyboard/model/IMEModel.h"
#include "tools/common/Prompt.h"

namespace tavrini::console {

struct Options {
  std::string dictFolder;  // each ends with "/"
  std::string userFolder;
  // When an archive is named, it is installed into `documents` first, as the
  // keyboard does on its first start.
  std::filesystem::path documents;
  std::filesystem::path archive;
  std::string method = "py26";
  bool traditional = false;
  size_t maxShown = 10;
};

// Engine input method of a console method name; 0 for an unknown name.
int InputMethodOf(const std::string& name);

class Console {
 public:
  // Starts the model, and with it the engine, on the options' folders.
  explicit Console(const Options& options);
  // Releases the model and the engine.
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Runs one command; false when it answered an error.
  bool Execute(const std::string& line, std::ostream& out);
  // Runs the commands `next` gives, one a line, until it gives none (the end
  // of the input, or a signal that ends the program), answering each at once.
  using NextLine = std::function<bool(std::string& line)>;
  void Run(const NextLine& next, std::ostream& out, const tools::Prompt& prompt);

  static const char* Help();

 private:
  enum class ListKind { None, Candidates, Association };

  bool NineKey() const { return m_method == keyboard::InputMethod::PY_9G; }
  bool PinYin() const { return m_method != keyboard::InputMethod::WB_26; }
  bool Composing() const;
  void SetMethod(keyboard::InputMethod method);
  void Reset();
  // Queries what is composed and prints the answer lines.
  void ShowCandidates(std::ostream& out);
  void ShowAssociation(const std::vector<std::string>& words, std::ostream& out);
  void PrintWords(const char* tag, const std::vector<std::string>& words, std::ostream& out) const;
  void DoType(const std::string& code, std::ostream& out);
  void DoPick(const std::string& argument, std::ostream& out);
  void DoRow(const std::string& reading, std::ostream& out);
  void DoBack(std::ostream& out);
  void Idle(std::ostream& out);
  // Prints the error answer and marks the command as failed.
  void Error(std::ostream& out, const std::string& message);

  Options m_options;
  std::unique_ptr<keyboard::IMEModel> m_model;
  keyboard::InputMethod m_method = keyboard::InputMethod::PY_26;
  std::vector<std::string> m_list;
  ListKind m_listKind = ListKind::None;
  bool m_failed = false;
};

}  // namespace tavrini::console
