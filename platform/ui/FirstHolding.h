// Finding where a test that stays true once it is becomes true, in a few
// tries rather than one per place: how a label finds the largest size that
// fits among the sizes it may choose.
#pragma once

#include <algorithm>
#include <cstddef>

namespace tavrini::ui {

// The first index in (`no`, `yes`] at which `holds` is true, for a test that
// stays true once it is, knowing that it is false at `no` and true at `yes`
// (`no` < `yes`) without trying either. It tries `guess` first, then steps away from it in
// steps that double until the answer lies between two tries, then halves that
// span: a good guess costs two tries, a poor one a few more.
template <typename Holds>
std::size_t firstHolding(std::size_t no, std::size_t yes, std::size_t guess, Holds holds) {
  std::size_t probe = std::clamp(guess, no + 1, yes);
  if (probe == yes || holds(probe)) {
    yes = probe;
    for (std::size_t step = 1; yes - no > 1; step *= 2) {
      probe = yes - std::min(step, yes - no - 1);
      if (!holds(probe)) {
        no = probe;
        break;
      }
      yes = probe;
    }
  } else {
    no = probe;
    for (std::size_t step = 1; yes - no > 1; step *= 2) {
      probe = no + std::min(step, yes - no - 1);
      if (holds(probe)) {
        yes = probe;
        break;
      }
      no = probe;
    }
  }
  while (yes - no > 1) {
    const std::size_t middle = no + (yes - no) / 2;
    (holds(middle) ? yes : no) = middle;
  }
  return yes;
}

}  // namespace tavrini::ui
