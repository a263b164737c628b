// Rectangle set operations and affine transforms.
#include "platform/ui/Geometry.h"

#include <cmath>

namespace tavrini::ui {

// Edges count as inside on every side here, unlike contains(), so a rectangle contains itself;
// minX and maxX normalise negative sizes first.
bool Rect::containsRect(const Rect& r) const {
  return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

bool Rect::intersects(const Rect& r) const {
  // Strict comparisons: rectangles that only share an edge, such as x 0..10 and 10..20, do not
  // intersect.
  return r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() && minY() < r.maxY();
}

Rect Rect::intersection(const Rect& r) const {
  if (!intersects(r)) return {};
  double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
  double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
  // Example: (0,0,10,10) with (5,5,10,10) gives x0 = y0 = 5 and x1 = y1 = 10, so (5,5,5,5); the
  // size is positive because intersects held.
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
  // Empty inputs are skipped so that a default Rect at the origin does not stretch the union out
  // to (0,0).
  if (isEmpty()) return r;
  if (r.isEmpty()) return *this;
  double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
  double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::inset(const EdgeInsets& e) const {
  return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
}

AffineTransform AffineTransform::rotation(double radians) {
  double s = std::sin(radians), c = std::cos(radians);
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  // Composition is this first, then t: (1,0) through translation(5,0).concat(scale(2,2)) goes to
  // (6,0) and then (12,0), and the result's tx is 5·2 = 10.
  return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
  double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return {};
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
  // All four corners are mapped because a rotation or negative scale can send any of them to an
  // extreme; a 10×10 square rotated 45° gives a box about 14.14 wide.
  Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Point& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect interpolate(const Rect& f, const Rect& t, double k) {
  return {interpolate(f.x(), t.x(), k), interpolate(f.y(), t.y(), k), interpolate(f.width(), t.width(), k),
          interpolate(f.height(), t.height(), k)};
}

AffineTransform interpolate(const AffineTransform& f, const AffineTransform& t, double k) {
  // Coefficients are blended one by one, not as angles: halfway from identity to rotation(π) gives
  // a = d = 0, which collapses every point onto (tx, ty).
  return {interpolate(f.a, t.a, k), interpolate(f.b, t.b, k),   interpolate(f.c, t.c, k),
          interpolate(f.d, t.d, k), interpolate(f.tx, t.tx, k), interpolate(f.ty, t.ty, k)};
}

std::ostream& operator<<(std::ostream& os, const Point& p) {
  return os << "(" << p.x << ", " << p.y << ")";
}
std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << "(" << s.width << " x " << s.height << ")";
}
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

}  // namespace tavrini::ui
