// Cutting a digit string into syllable segments. The cuts of at most three
// segments along trie paths are enumerated, thinned by four fixed rules, and
// the first segment of the best cut is committed greedily until the rest of
// the string is covered. Each pass enumerates a bounded number of cuts (three
// segments of at most six digits), so the cost grows linearly with the input.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/base/Order.h"
#include "engine/digittrie/DoubleTire.h"

namespace {

int SeparatorCount(const std::string& split) {
  return Order::CountChar(split, '_');
}

int DigitCount(const std::string& split) {
  return static_cast<int>(split.size()) - SeparatorCount(split);
}

bool IsDigitString(const std::string& digits) {
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '2' && c <= '9'; });
}

void SortUnique(std::vector<std::string>& splits) {
  std::sort(splits.begin(), splits.end());
  splits.erase(std::unique(splits.begin(), splits.end()), splits.end());
}

template <typename Keep>
void KeepIf(std::vector<std::string>& splits, Keep keep) {
  std::erase_if(splits, [&](const std::string& split) { return !keep(split); });
}

}  // namespace

int DoubleTire::RuleOneSplitThree(const std::string& s, std::vector<std::string>& out, int depth) const {
  const DoubleTireNode* node = m_pRoot.get();
  size_t p = 0;
  while (p < s.size()) {
    const DoubleTireNode* child = node->Child(s[p]);
    // A segment may end on any valued node, with the remainder cut further.
    if (child != nullptr && child->m_bHasValue && depth >= 2 && p + 1 < s.size()) {
      std::vector<std::string> tails;
      RuleOneSplitThree(s.substr(p + 1), tails, depth - 1);
      for (const std::string& tail : tails) {
        out.push_back(s.substr(0, p + 1) + "_" + tail);
      }
    }
    if (p + 1 == s.size()) {
      out.push_back(s);
      return 1;
    }
    if (child != nullptr) {
      node = child;
    }
    ++p;
    if (child == nullptr || node->Child(s[p]) != nullptr) {
      continue;
    }
    // Dead end: s[0..p) is the longest trie path of s.
    if (depth < 2) {
      out.push_back(s.substr(0, p));
      return 1;
    }
    std::vector<std::string> tails;
    RuleOneSplitThree(s.substr(p), tails, depth - 1);
    for (const std::string& tail : tails) {
      out.push_back(s.substr(0, p) + "_" + tail);
    }
    return 1;
  }
  return 1;
}

void DoubleTire::RuleOne(std::vector<std::string>& splits) const {
  if (splits.size() < 2) {
    return;
  }
  SortUnique(splits);
  if (splits.size() < 2) {
    return;
  }
  int most = 0;
  for (const std::string& split : splits) {
    most = std::max(most, DigitCount(split));
  }
  KeepIf(splits, [&](const std::string& split) { return DigitCount(split) == most; });
}

void DoubleTire::RuleTwo(std::vector<std::string>& splits, bool strict) const {
  int fewest = 3;
  for (const std::string& split : splits) {
    fewest = std::min(fewest, SeparatorCount(split));
  }
  const int allowed = strict ? fewest : fewest + 1;
  SortUnique(splits);
  KeepIf(splits, [&](const std::string& split) { return SeparatorCount(split) <= allowed; });
}

void DoubleTire::RuleThree(std::vector<std::string>& splits, bool keepAll) const {
  if (splits.size() < 2) {
    return;
  }
  std::stable_sort(splits.begin(), splits.end(), Order::my_greater);
  const int firstSeparators = SeparatorCount(splits.front());
  if (splits.size() > 3) {
    splits.resize(3);
  }
  if (!keepAll || firstSeparators >= 3) {
    // Keep the cuts whose segment lengths are the most even.
    std::vector<double> spread;
    double least = 100.0;
    for (const std::string& split : splits) {
      spread.push_back(CountSqrt(split));
      least = std::min(least, spread.back());
    }
    std::vector<std::string> kept;
    for (size_t i = 0; i < splits.size(); ++i) {
      if (spread[i] <= least) {
        kept.push_back(splits[i]);
      }
    }
    splits.swap(kept);
  }
  if (firstSeparators >= 1) {
    RuleFour(splits);
  }
  if (splits.empty()) {
    return;
  }
  std::sort(splits.begin(), splits.end());
  if (!keepAll) {
    splits.resize(1);
  }
}

void DoubleTire::RuleFour(std::vector<std::string>& splits) const {
  std::vector<int32_t> scores;
  int32_t best = 0;
  for (const std::string& split : splits) {
    scores.push_back(CalculateComplete(split));
    best = std::max(best, scores.back());
  }
  std::vector<std::string> kept;
  for (size_t i = 0; i < splits.size(); ++i) {
    if (scores[i] >= best) {
      kept.push_back(splits[i]);
    }
  }
  splits.swap(kept);
}

double DoubleTire::CountSqrt(std::string split) const {
  std::vector<std::string> segments;
  Order::Split(split, "_", &segments);
  const double count = static_cast<double>(segments.size());
  double mean = 0;
  for (const std::string& segment : segments) {
    mean += static_cast<double>(segment.size());
  }
  mean /= count;
  double sum = 0;
  for (const std::string& segment : segments) {
    const double delta = static_cast<double>(segment.size()) - mean;
    sum += delta * delta;
  }
  return std::sqrt(sum / count);
}

int32_t DoubleTire::CalculateComplete(std::string split) const {
  std::vector<std::string> segments;
  Order::Split(split, "_", &segments);
  int32_t score = 3 - SeparatorCount(split);
  for (const std::string& segment : segments) {
    const DoubleTireNode* node = GetDoubleTrie(segment);
    const DoubleTireValue* first = node != nullptr ? node->FirstValue() : nullptr;
    if (first != nullptr && first->m_nType != kTireValuePartial) {
      ++score;
    }
  }
  return score;
}

int DoubleTire::QuerySplit(const std::string& rest, std::vector<std::string>& splits, bool committed) const {
  RuleOneSplitThree(rest, splits, 3);
  RuleOne(splits);
  if (splits.size() < 2) {
    return 1;
  }
  RuleTwo(splits, committed);
  RuleThree(splits, true);
  return 1;
}

void DoubleTire::QueryNum(std::string digits, std::vector<std::string>& out, bool keepAll) {
  // Only the key digits have trie slots; any other input has no reading.
  if (!IsDigitString(digits)) {
    return;
  }
  if (m_nQueryDepth == 0) {
    m_nRememberedReads = 0;
  }
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(++d) {}
    ~DepthGuard() { --depth; }
  } guard(m_nQueryDepth);
  std::string rest = std::move(digits);
  std::vector<std::string> accepted;
  bool committed = false;
  while (!rest.empty()) {
    std::vector<std::string> splits;
    QuerySplit(rest, splits, committed);
    if (splits.empty()) {
      break;
    }
    // "_" sorts after the digits: among cuts that begin alike, the earlier cut comes first.
    std::sort(splits.begin(), splits.end(), std::greater<>());
    std::string best = splits.front();
    std::string covered = best;
    Order::RemoveChar(covered, '_');
    if (covered == rest) {
      if (accepted.empty()) {
        accepted = std::move(splits);
      } else {
        accepted = {accepted.front() + "_" + best};
      }
      break;
    }
    // Commit the first segment and cut the rest anew. A cut that covers only
    // part of the rest always has a separator; should it not, its whole length
    // is committed so that every pass makes progress.
    size_t length = std::min(best.find('_'), best.size());
    if (length == 0 || rest.compare(0, length, best, 0, length) != 0) {
      break;
    }
    const std::string segment = best.substr(0, length);
    accepted = {accepted.empty() ? segment : accepted.front() + "_" + segment};
    rest.erase(0, length);
    committed = true;
  }
  RuleThree(accepted, keepAll);
  GetPyVector(accepted, out, true);
}
