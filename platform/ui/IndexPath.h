// The place of a row or an item in a list or a collection view: a section
// and a row (an item) within it. One type for both views; it is made from
// any integers, as the lists count in sizes and the collections in longs.
#pragma once

#include <compare>
#include <concepts>
#include <cstddef>

namespace tavrini::ui {

struct IndexPath {
  std::size_t section = 0;
  std::size_t row = 0;

  IndexPath() = default;
  template <std::integral Section, std::integral Row>
  constexpr IndexPath(Section s, Row r) : section(static_cast<std::size_t>(s)), row(static_cast<std::size_t>(r)) {}

  long item() const { return static_cast<long>(row); }
  friend bool operator==(const IndexPath&, const IndexPath&) = default;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

}  // namespace tavrini::ui
