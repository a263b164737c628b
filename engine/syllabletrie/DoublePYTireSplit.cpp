// Letter segmentation: cutting a typed code into "_"-joined splits along the
// trie. A pass enumerates every cut of the remaining text into at most three
// segments, filters and ranks them; when the best split does not cover the
// text, its first segment is kept and a new pass starts after it.
#include <algorithm>
#include <set>

#include "engine/base/Order.h"
#include "engine/syllabletrie/DoublePYTire.h"

namespace {

constexpr int kPassBudget = 3;

bool IsLetter(char c) {
  return c >= 'a' && c <= 'z';
}

// True when `split` without its "_" equals `text` without its apostrophes.
bool Covers(std::string_view split, std::string_view text) {
  size_t i = 0;
  size_t j = 0;
  while (true) {
    while (i < split.size() && split[i] == '_') ++i;
    while (j < text.size() && text[j] == '\'') ++j;
    if (i == split.size() || j == text.size()) return i == split.size() && j == text.size();
    if (split[i] != text[j]) return false;
    ++i;
    ++j;
  }
}

std::string Joined(std::string_view head, const std::string& tail) {
  std::string joined;
  joined.reserve(head.size() + 1 + tail.size());
  joined.append(head).append(1, '_').append(tail);
  return joined;
}

void SortDescending(std::vector<std::string>& splits) {
  std::sort(splits.begin(), splits.end(), std::greater<std::string>());
}

// Remembered passes per generation.
constexpr size_t kMaxRememberedPasses = 512;

// The part of `text` that decides a pass, when it is shorter than the text:
// the text up to and including its third apostrophe. A pass cuts at most three
// segments, none of which holds an apostrophe, so with single apostrophes the
// third segment ends at the third apostrophe at the latest, and every look
// past a segment sees only the next character. Empty when the text starts with
// an apostrophe or doubles one (an apostrophe then costs no segment), or has
// nothing past its third apostrophe (nothing to share).
std::string_view PassKey(std::string_view text) {
  if (text.empty() || text[0] == '\'') return {};
  int apostrophes = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '\'') continue;
    if (text[i - 1] == '\'') return {};
    if (++apostrophes == 3) return i + 1 < text.size() ? text.substr(0, i + 1) : std::string_view();
  }
  return {};
}

}  // namespace

void DoublePYTire::QueryNum(std::string text, std::vector<std::string>& result) const {
  if (text.empty()) return;
  // Any other character would stop some pass sooner or later, since no split
  // can hold it; rejecting it up front gives the same outcome in one scan.
  for (char c : text) {
    if (!IsLetter(c) && c != '\'') return;
  }
  const size_t lastLetter = text.find_last_not_of('\'');
  if (lastLetter == std::string::npos) return;  // apostrophes only: nothing to split
  // One closing apostrophe ends the last segment; a longer run would leave a
  // pass with no split, or with an empty last segment. Keep just one.
  if (text.size() > lastLetter + 2) text.resize(lastLetter + 2);

  std::string_view rest(text);
  std::string accumulated;
  bool passed = false;
  std::vector<std::string> splits;
  while (true) {
    splits.clear();
    if (!QueryPass(rest, splits, passed)) return;
    if (!splits.empty() && Covers(splits.front(), rest)) {
      if (passed) {
        result.assign(1, Joined(accumulated, splits.front()));
      } else {
        result = splits;
      }
      return;
    }
    // Cut the text after the first segment of the best split. A pass that
    // found no split (a walk that ends inside a fuzzy key, such as "hi" with
    // the f/h switch on) lets the next letter stand alone, so every pass
    // moves on and the query always ends.
    const size_t start = rest.find_first_not_of('\'');
    size_t length = splits.empty() ? 0 : std::min(splits.front().find('_'), splits.front().size());
    if (length == 0) length = 1;
    length = std::min(length, rest.size() - start);
    const std::string_view segment = rest.substr(start, length);
    if (passed) accumulated.append(1, '_');
    accumulated.append(segment);
    rest.remove_prefix(start + length);
    rest.remove_prefix(std::min(rest.find_first_not_of('\''), rest.size()));
    passed = true;
    if (rest.empty()) {
      result.assign(1, accumulated);
      return;
    }
  }
}

bool DoublePYTire::QueryPass(std::string_view text, std::vector<std::string>& splits, bool bPassed) const {
  const std::string_view decisive = PassKey(text);
  if (decisive.empty()) return QuerySplitView(text, splits, bPassed);
  std::string key(1, bPassed ? '1' : '0');
  key.append(decisive);
  const PassMemo* memo = nullptr;
  if (auto found = m_passes.find(key); found != m_passes.end()) {
    memo = &found->second;
  } else if (auto older = m_olderPasses.find(key); older != m_olderPasses.end()) {
    memo = &older->second;
  } else {
    PassMemo fresh;
    fresh.ok = QuerySplitView(decisive, fresh.splits, bPassed);
    if (m_passes.size() >= kMaxRememberedPasses) {
      m_olderPasses = std::move(m_passes);
      m_passes.clear();
    }
    memo = &m_passes.emplace(std::move(key), std::move(fresh)).first->second;
  }
  splits = memo->splits;
  return memo->ok;
}

void DoublePYTire::ForgetPasses() {
  m_passes.clear();
  m_olderPasses.clear();
}

bool DoublePYTire::QuerySplit(std::string& text, std::vector<std::string>& splits, bool bPassed) const {
  return QuerySplitView(text, splits, bPassed);
}

bool DoublePYTire::QuerySplitView(std::string_view text, std::vector<std::string>& splits,
                                  bool bPassed) const {
  const bool ok = SplitView(text, splits, kPassBudget);
  RuleOne(splits);
  if (splits.size() >= 2) {
    // One segment more than the fewest is allowed only in the first pass, and
    // only when the best split is one segment that begins the text or holds a
    // sequence that reads two ways (xian, xi_an).
    bool fewestOnly = bPassed;
    if (!text.starts_with(splits.front()) && !IsContainSplit(splits.front())) fewestOnly = true;
    RuleTwo(splits, fewestOnly);
    RuleThree(splits);
  }
  SortDescending(splits);
  std::stable_sort(splits.begin(), splits.end(), Order::my_aoe);
  return ok;
}

bool DoublePYTire::RuleOneSplitThree(std::string& text, std::vector<std::string>& splits, int budget) const {
  return SplitView(text, splits, budget);
}

bool DoublePYTire::SplitView(std::string_view s, std::vector<std::string>& splits, int budget) const {
  // Leading apostrophes cost no segment: the splits are those of what follows.
  // Passing over them here rather than one nested call each keeps the depth
  // bounded however many the user typed.
  while (budget > 1 && s.size() > 1 && s[0] == '\'') s.remove_prefix(1);
  const DoublePYTireNode* node = m_pRoot.get();
  size_t p = 0;
  while (p < s.size()) {
    const char c = s[p];
    if (c == '\'') {
      // A boundary typed by the user always ends a segment.
      if (budget <= 1 || p + 1 == s.size()) {
        if (s != "'") splits.emplace_back(s.substr(0, p));
        return true;
      }
      std::vector<std::string> tails;
      // An apostrophe at the start costs no segment.
      if (!SplitView(s.substr(p + 1), tails, p == 0 ? budget : budget - 1)) return false;
      for (const std::string& tail : tails) {
        splits.push_back(p == 0 ? tail : Joined(s.substr(0, p), tail));
      }
      return true;
    }
    if (!IsLetter(c)) return false;

    const DoublePYTireNode* child = node->Child(c);
    if (child != nullptr) {
      // A boundary inside a correction key yields nothing on this path.
      if (p + 1 < s.size() && s[p + 1] == '\'' && !child->m_bEnd && !child->m_bRealPrefix) return true;
      if (child->m_bEnd) {
        const std::string_view rest = s.substr(p + 1);
        if (rest == "'" || budget == 1) {
          splits.emplace_back(s.substr(0, p + 1));
        } else if (!rest.empty()) {
          std::vector<std::string> tails;
          if (!SplitView(rest, tails, budget - 1)) return false;
          for (const std::string& tail : tails) splits.push_back(Joined(s.substr(0, p + 1), tail));
        }
        // Go on: longer segments are tried too.
      }
    }
    if (p + 1 == s.size()) {
      if (child != nullptr && !child->m_bRealPrefix) return true;
      splits.emplace_back(s);
      return true;
    }
    if (child == nullptr) return CutAfter(s, p, splits, budget);  // a letter with which no entry begins

    node = child;
    const char next = s[p + 1];
    // A character outside a to z is let through to be rejected at the next
    // step; it has no child slot to look in.
    if (next == '\'' || !IsLetter(next) || node->Child(next) != nullptr) {
      ++p;
      continue;
    }
    // The walk would leave the trie inside a correction key: no segment ends here.
    if (node->m_strText.empty()) return true;
    return CutAfter(s, p, splits, budget);
  }
  return true;
}

bool DoublePYTire::CutAfter(std::string_view s, size_t p, std::vector<std::string>& splits,
                            int budget) const {
  const std::string_view head = s.substr(0, p + 1);
  if (budget == 1) {
    splits.emplace_back(head);
    return true;
  }
  std::vector<std::string> tails;
  if (!SplitView(s.substr(p + 1), tails, budget - 1)) return false;
  if (tails.empty()) splits.emplace_back(head);
  for (const std::string& tail : tails) splits.push_back(Joined(head, tail));
  return true;
}

void DoublePYTire::RuleOne(std::vector<std::string>& splits) {
  if (splits.size() < 2) return;
  SortDescending(splits);
  splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
  if (splits.size() < 2) return;
  auto letters = [](const std::string& split) { return split.size() - Order::CountChar(split, '_'); };
  size_t most = 0;
  for (const std::string& split : splits) most = std::max(most, letters(split));
  std::erase_if(splits, [&](const std::string& split) { return letters(split) < most; });
}

void DoublePYTire::RuleTwo(std::vector<std::string>& splits, bool bFewestOnly) {
  int least = 3;
  for (const std::string& split : splits) least = std::min(least, Order::CountChar(split, '_'));
  const int limit = bFewestOnly ? least : least + 1;
  std::set<std::string> kept;
  for (const std::string& split : splits) {
    if (Order::CountChar(split, '_') <= limit) kept.insert(split);
  }
  splits.assign(kept.begin(), kept.end());
}

void DoublePYTire::RuleThree(std::vector<std::string>& splits) {
  if (splits.size() < 2) return;
  SortDescending(splits);
  const int firstSeparators = Order::CountChar(splits.front(), '_');
  const bool ambiguous = IsContainSplit(splits.front());

  // Later segments that begin with u or i are no syllables.
  std::vector<std::string> kept;
  for (const std::string& split : splits) {
    if (split.find("_u") == std::string::npos && split.find("_i") == std::string::npos) kept.push_back(split);
  }
  if (kept.empty()) kept.push_back(splits.front());
  splits.swap(kept);

  if (splits.size() < 3) {
    if (firstSeparators == 0) {
      auto secondIsNotVowel = [](const std::string& split) {
        const size_t cut = split.find('_');
        if (cut == std::string::npos || cut + 1 == split.size()) return false;
        const char c = split[cut + 1];
        return c != 'a' && c != 'e' && c != 'o';
      };
      splits.erase(std::remove_if(splits.begin() + 1, splits.end(), secondIsNotVowel), splits.end());
    }
  } else {
    std::vector<std::string> clean;
    for (const std::string& split : splits) {
      if (!IsContainSingle(split, true, ambiguous)) clean.push_back(split);
    }
    if ((firstSeparators >= 1 && !clean.empty()) || (firstSeparators == 0 && clean.size() >= 2)) {
      splits.swap(clean);
    } else {
      std::vector<std::string> rebuilt{splits.front()};
      for (size_t i = 1; i < splits.size(); ++i) {
        if (std::find(clean.begin(), clean.end(), splits[i]) != clean.end()) rebuilt.push_back(splits[i]);
      }
      splits.swap(rebuilt);
    }
  }
  if (splits.size() > 3) splits.resize(3);
}

bool DoublePYTire::IsContainSplit(const std::string& split) {
  for (const char* sequence : {"ian", "uan", "iao", "uai", "iou", "ue", "ie"}) {
    if (split.find(sequence) != std::string::npos) return true;
  }
  return false;
}

bool DoublePYTire::IsContainSingle(const std::string& split, bool bAllowTrailing, bool bAllowE) {
  if (split.empty()) return false;
  std::vector<std::string> segments;
  Order::Split(split, "_", &segments);
  for (size_t i = 1; i + 1 < segments.size(); ++i) {
    if (segments[i].size() == 1 && !(bAllowE && segments[i] == "e")) return true;
  }
  if (split.size() < 2) return false;
  if (split[split.size() - 2] == '_') {
    if (!bAllowTrailing) return true;
    const char last = split.back();
    return last != 'a' && last != 'e' && last != 'o';
  }
  return false;
}
