// Rectangles, transforms and conversions between views.
#include <gtest/gtest.h>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace tavrini::ui {
namespace {

// The rect spans x 10..40 and y 20..60. Points on the right edge (x 40) or the bottom edge (y 60)
// fall outside, and a zero-width rect contains nothing, not even its origin.
TEST(GeometryTest, ContainmentTakesLeftAndTopEdgesButNotRightAndBottom) {
  Rect r(10, 20, 30, 40);
  struct Case {
    Point p;
    bool inside;
  } cases[] = {
      {{10, 20}, true},     {{39.999, 59.999}, true}, {{40, 30}, false}, {{20, 60}, false},
      {{9.999, 30}, false}, {{20, 19.999}, false},    {{25, 40}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(r.contains(c.p), c.inside) << c.p;
  EXPECT_FALSE(Rect(0, 0, 0, 10).contains({0, 5}));
}

TEST(GeometryTest, SetOperationsKeepFractions) {
  // a spans 0.5..10.5 by 0.25..10.25, and b spans 5.5..15.5 by 5.25..15.25, giving a 5 by 5
  // overlap and a 15 by 15 union. The inset result shows the order top, left, bottom, right.
  Rect a(0.5, 0.25, 10, 10), b(5.5, 5.25, 10, 10);
  EXPECT_EQ(a.intersection(b), Rect(5.5, 5.25, 5, 5));
  EXPECT_EQ(a.unionWith(b), Rect(0.5, 0.25, 15, 15));
  EXPECT_FALSE(a.intersects(Rect(10.5, 0, 5, 5)));  // touching edges do not overlap
  EXPECT_EQ(a.intersection(Rect(20, 20, 1, 1)), Rect());
  EXPECT_EQ(a.inset(EdgeInsets{1, 2, 3, 4}), Rect(2.5, 1.25, 4, 6));
}

TEST(GeometryTest, TransformsInvertAndBoundBoxes) {
  // The scale applies first, so (1, 1) becomes (2, 3), then (7, 10). A singular scale inverts to
  // the identity, and a transformed rect yields its bounding box.
  AffineTransform t = AffineTransform::scale(2, 3).concat(AffineTransform::translation(5, 7));
  Point p = t.apply(Point{1, 1});
  EXPECT_EQ(p, (Point{7, 10}));
  Point back = t.inverted().apply(p);
  EXPECT_NEAR(back.x, 1, 1e-12);
  EXPECT_NEAR(back.y, 1, 1e-12);
  EXPECT_EQ(AffineTransform::scale(0, 1).inverted(), AffineTransform::identity());
  EXPECT_EQ(AffineTransform::scale(2, 2).apply(Rect(-1, -1, 2, 2)), Rect(-2, -2, 4, 4));
}

TEST(GeometryTest, ConvertingBetweenViewsFollowsOriginsBoundsAndTransforms) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 216));
  auto panel = std::make_shared<View>(Rect(10, 20, 100, 100));
  auto child = std::make_shared<View>(Rect(5, 5, 10, 10));
  auto other = std::make_shared<View>(Rect(200, 0, 50, 50));
  root->addSubview(panel);
  panel->addSubview(child);
  root->addSubview(other);

  // The child at (5, 5) in the panel at (10, 20) lies at (15, 25) in the window. It lies at x −185
  // in other, whose origin is at x 200.
  EXPECT_EQ(child->convertRectToView(child->bounds(), nullptr), Rect(15, 25, 10, 10));
  EXPECT_EQ(child->convertRectToView(child->bounds(), other.get()), Rect(-185, 25, 10, 10));
  EXPECT_EQ(other->convertPointFromView({0, 0}, child.get()), (Point{-185, 25}));

  // Scrolling the panel's bounds moves what it shows.
  panel->setBounds(Rect(0, 10, 100, 100));
  EXPECT_EQ(child->convertPointToView({0, 0}, nullptr), (Point{15, 15}));

  // A scale around the centre: the frame is the scaled box, conversions agree.
  panel->setBounds(Rect(0, 0, 100, 100));
  panel->setTransform(AffineTransform::scale(0.5, 0.5));
  // Halving the panel around its centre (60, 70) leaves a 50-point box from (35, 45). The child's
  // corner, 45 points from that centre, lands 22.5 from it, at (37.5, 47.5).
  EXPECT_EQ(panel->frame(), Rect(35, 45, 50, 50));
  EXPECT_EQ(child->convertRectToView(child->bounds(), nullptr), Rect(37.5, 47.5, 5, 5));
  EXPECT_EQ(child->convertPointFromView({37.5, 47.5}, nullptr), (Point{0, 0}));
}

}  // namespace
}  // namespace tavrini::ui
