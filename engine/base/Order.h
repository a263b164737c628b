// Routines that count, clean, cut and rank split strings: a typed code cut into
// segments joined by "_" (94_4_26, xi_an) or a pinyin reading whose syllables
// are joined by "'" (xi'an). The three predicates are strict weak orderings on
// one integer key each, for use with any sort.
#pragma once

#include <string>
#include <vector>

class Order {
 public:
  Order() = delete;

  // Number of one-character segments of a "_" split, the last segment never
  // counting (9_4_2 -> 2, 94_4_26 -> 1).
  static int CountSingle(const std::string& split);
  // Number of bytes equal to `c`.
  static int CountChar(const std::string& text, char c);
  // CountSingle(a) < CountSingle(b): splits with fewer one-character segments first.
  static bool my_greater(const std::string& a, const std::string& b);
  // Erases every byte equal to `c`, in place.
  static void RemoveChar(std::string& text, char c);
  // Fewer "'" in a than in b: readings with fewer syllables first.
  static bool mySplitGreater(const std::string& a, const std::string& b);
  // Cuts `text` at every byte of `separators` and appends the pieces (empty
  // ones too) to `pieces`; returns how many appended pieces are one byte long.
  static int Split(const std::string& text, const std::string& separators, std::vector<std::string>* pieces);
  // FindAoe(a) < FindAoe(b): splits with a later segment beginning with a, o or e last.
  static bool my_aoe(const std::string& a, const std::string& b);
  // 1 when the text holds "_a", "_o" or "_e", else 0.
  static int FindAoe(const std::string& split);
};
