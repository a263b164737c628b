// Split-string routines used by both tries and the pinyin query.
#include "engine/base/Order.h"

#include <algorithm>

// A position counts when it is a one-byte segment followed by '_'. Position 0 needs split[1] ==
// '_'. Later positions need '_' on both sides, and i + 2 <= n keeps the byte after them in range.
// Example 9_4_2: positions 0 and 2 count, position 4 is last, so the result is 2.
int Order::CountSingle(const std::string& split) {
  const size_t n = split.size();
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i == 0) {
      if (n > 1 && split[1] == '_') ++count;
    } else if (i >= 2 && i + 2 <= n && split[i - 1] == '_' && split[i + 1] == '_') {
      ++count;
    }
  }
  return count;
}

int Order::CountChar(const std::string& text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

bool Order::my_greater(const std::string& a, const std::string& b) {
  return CountSingle(a) < CountSingle(b);
}

void Order::RemoveChar(std::string& text, char c) {
  std::erase(text, c);
}

bool Order::mySplitGreater(const std::string& a, const std::string& b) {
  return CountChar(a, '\'') < CountChar(b, '\'');
}

int Order::Split(const std::string& text, const std::string& separators, std::vector<std::string>* pieces) {
  if (pieces == nullptr) return 0;
  int singles = 0;
  auto append = [&](size_t from, size_t to) {
    pieces->emplace_back(text, from, to - from);
    if (to - from == 1) ++singles;
  };
  // Each separator closes the piece begun at start, so adjacent separators give an empty piece,
  // and the piece after the last separator is always appended. For example, 9__4 with "_" gives 9,
  // an empty piece and 4, and returns 2.
  size_t start = 0;
  if (!separators.empty()) {
    for (size_t cut = text.find_first_of(separators); cut != std::string::npos;
         cut = text.find_first_of(separators, start)) {
      append(start, cut);
      start = cut + 1;
    }
  }
  append(start, text.size());
  return singles;
}

bool Order::my_aoe(const std::string& a, const std::string& b) {
  return FindAoe(a) < FindAoe(b);
}

int Order::FindAoe(const std::string& split) {
  // The bound i + 1 < size keeps the byte after '_' in range.
  for (size_t i = 0; i + 1 < split.size(); ++i) {
    if (split[i] == '_' && (split[i + 1] == 'a' || split[i + 1] == 'o' || split[i + 1] == 'e')) return 1;
  }
  return 0;
}
