// Writers of the code-table dictionaries (".idx" + ".dat", used for Wubi and
// English) and of the association dictionary "lx.dat", and the text-source
// helpers their commands share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Appends the 16-byte header every dictionary file begins with.
void PutDictHeader(std::string& out, uint32_t version);

struct CodeTableEntry {
  std::string code;     // the typed code, one byte per trie level
  std::u16string word;  // at most 256 units
  int32_t baseFreq = 0;
  // The use count the file starts with; picks on the device raise it. The
  // engine orders a code's words by use before length and frequency.
  int32_t usage = 0;
};

struct CodeTableFiles {
  std::string idx;
  std::string dat;
  size_t nodes = 0;
  size_t entries = 0;
};

// Builds both files. The entries of one code are ordered by base frequency,
// highest first (ties keep their input order), and the children of a node by
// the highest base frequency in their subtrees, so that a reader that walks
// depth-first and stops at a cap meets the best entries first. When
// `baseOnFirstEntryOnly` is set, every entry after the first of its code is
// written with base frequency 0. False with `error` set when the entries do
// not fit the layout.
bool BuildCodeTable(std::vector<CodeTableEntry> entries, bool baseOnFirstEntryOnly, CodeTableFiles& out,
                    std::string& error);

// Reads the entries of the built files `idxName` and `datName` in `folder`
// back through the engine's reader, a code's entries in their file order,
// with their base frequencies and use counts.
// False with `error` set when the engine would not open them.
bool ReadCodeTable(const std::string& folder, const char* idxName, const char* datName,
                   std::vector<CodeTableEntry>& entries, std::string& error);

struct AssociationPhrase {
  std::u16string text;  // two or more characters
  uint16_t weight = 0;
};

struct AssociationFile {
  std::string bytes;
  size_t nodes = 0;
  size_t phrases = 0;
};

// Builds "lx.dat" from the phrases (a text given twice keeps the higher weight).
bool BuildAssociation(const std::vector<AssociationPhrase>& phrases, AssociationFile& out,
                      std::string& error);

// Reads a whole text file; false with a one-line `error` naming it.
bool ReadTextFile(const std::string& path, std::string& content, std::string& error);
// Splits `line` at tabs.
std::vector<std::string> SplitTabs(const std::string& line);
// Calls `take` with each line of `content` from byte `start` on, without its
// line end, and its number (the line at `start` being `firstLine`), passing
// over empty lines and "#" comments. Stops at the first false `take` returns,
// and returns it.
bool ForEachTextLine(const std::string& content, size_t start, size_t firstLine,
                     const std::function<bool(const std::string& line, size_t number)>& take);
// A weight field: a finite number of at least 0.
bool ParseWeight(const std::string& field, double& weight);
// Writes `bytes` to `dir`/`name` atomically and prints its size; false with `error` set.
bool WriteOutput(const std::string& dir, const std::string& name, const std::string& bytes,
                 std::string& error);
