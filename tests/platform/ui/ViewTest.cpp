// The view tree: subview order, moving and removing, tags, autoresizing and
// the layout pass.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/View.h"

namespace tavrini::ui {
namespace {

// tags lists the subviews' tags in subview order, back to front, so that an order can be checked
// in one comparison.
std::vector<int> tags(const View& v) {
  std::vector<int> out;
  for (auto& s : v.subviews()) out.push_back(s->tag());
  return out;
}

// tagged here builds the view as well, with an empty frame by default.
std::shared_ptr<View> tagged(int tag, Rect frame = {}) {
  auto v = std::make_shared<View>(frame);
  v->setTag(tag);
  return v;
}

TEST(ViewTest, SubviewOrderFollowsAddInsertFrontAndBack) {
  auto root = std::make_shared<View>();
  auto a = tagged(1), b = tagged(2), c = tagged(3);
  root->addSubview(a);
  root->addSubview(b);
  root->addSubview(c);
  EXPECT_EQ(tags(*root), (std::vector<int>{1, 2, 3}));

  // Adding an existing subview again moves it to the end of the list, which is the front.
  root->addSubview(a);  // again: to the front
  EXPECT_EQ(tags(*root), (std::vector<int>{2, 3, 1}));
  root->sendSubviewToBack(a.get());
  EXPECT_EQ(tags(*root), (std::vector<int>{1, 2, 3}));
  root->bringSubviewToFront(b.get());
  EXPECT_EQ(tags(*root), (std::vector<int>{1, 3, 2}));
  // Trace: {1,3,2} becomes {1,4,3,2} with 4 at index 1. 5 then goes above c, giving {1,4,3,5,2},
  // and 6 goes below a, giving {6,1,4,3,5,2}. Last, b is taken out and put back at index 0.
  root->insertSubview(tagged(4), 1);
  root->insertSubviewAbove(tagged(5), c.get());
  root->insertSubviewBelow(tagged(6), a.get());
  EXPECT_EQ(tags(*root), (std::vector<int>{6, 1, 4, 3, 5, 2}));
  root->insertSubview(b, 0);  // moving within the same superview
  EXPECT_EQ(tags(*root), (std::vector<int>{2, 6, 1, 4, 3, 5}));
}

TEST(ViewTest, AddingToAnotherViewMovesItAndRemovalClearsTheLink) {
  auto first = std::make_shared<View>(), second = std::make_shared<View>();
  std::weak_ptr<View> weak;
  {
    auto child = tagged(7);
    weak = child;
    first->addSubview(child);
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(child->superview(), second.get());
    // Cycles are refused: a view cannot go inside its own subtree.
    child->addSubview(second);
    EXPECT_EQ(second->superview(), nullptr);
  }
  // The local `child` pointer has gone out of scope, so second's subview list is now the only
  // owner and removal destroys the view.
  ASSERT_FALSE(weak.expired());  // the superview holds it
  weak.lock()->removeFromSuperview();
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(second->subviews().empty());

  auto lone = std::make_shared<View>();
  lone->removeFromSuperview();  // nothing to do
  EXPECT_EQ(lone->superview(), nullptr);
}

// Destroying the parent clears the child's superview link, so the later removeFromSuperview has
// nothing to do.
TEST(ViewTest, SubviewsOutliveADestroyedSuperviewWhenHeldElsewhere) {
  auto child = tagged(1);
  {
    auto parent = std::make_shared<View>();
    parent->addSubview(child);
  }
  EXPECT_EQ(child->superview(), nullptr);
  child->removeFromSuperview();
}

// The view itself is checked first. `deep`, inside the branch added earlier, is found before
// `later`, which carries the same tag.
TEST(ViewTest, TagLookupIsDepthFirstFromTheViewItself) {
  auto root = tagged(1);
  auto branch = tagged(2);
  auto deep = tagged(888);
  auto later = tagged(888);
  branch->addSubview(deep);
  root->addSubview(branch);
  root->addSubview(later);
  EXPECT_EQ(root->viewWithTag(1), root.get());
  EXPECT_EQ(root->viewWithTag(888), deep.get());
  EXPECT_EQ(root->viewWithTag(5), nullptr);
}

// The parent grows by 100 in width and 50 in height. FlexibleWidth gives 80 + 100 = 180, and
// FlexibleHeight gives 30 + 50 = 80. FlexibleLeftMargin moves x to 10 + 100 = 110, and with both
// margins flexible the 100 is split, giving x = 10 + 50 = 60.
TEST(ViewTest, AutoresizingFollowsTheMasks) {
  struct Case {
    unsigned mask;
    Rect expected;
  } cases[] = {
      {AutoresizingNone, Rect(10, 10, 80, 30)},
      {FlexibleWidth, Rect(10, 10, 180, 30)},
      {FlexibleHeight, Rect(10, 10, 80, 80)},
      {FlexibleWidth | FlexibleHeight, Rect(10, 10, 180, 80)},
      {FlexibleLeftMargin, Rect(110, 10, 80, 30)},
      {FlexibleLeftMargin | FlexibleRightMargin, Rect(60, 10, 80, 30)},
  };
  for (const auto& c : cases) {
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 50));
    auto child = std::make_shared<View>(Rect(10, 10, 80, 30));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 200, 100));
    EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask;
  }
  auto fixed = std::make_shared<View>(Rect(0, 0, 100, 50));
  auto child = std::make_shared<View>(Rect(0, 0, 100, 50));
  child->setAutoresizingMask(FlexibleWidth);
  // When autoresizesSubviews is off, the child keeps its width of 100 despite its mask.
  fixed->setAutoresizesSubviews(false);
  fixed->addSubview(child);
  fixed->setFrame(Rect(0, 0, 300, 50));
  EXPECT_EQ(child->frame().width(), 100);
}

// CountingView counts its layout passes and sizes its first subview to the left half of its
// bounds.
class CountingView : public View {
 public:
  using View::View;
  void layoutSubviews() override {
    ++layouts;
    if (!subviews().empty())
      subviews().front()->setFrame(Rect(0, 0, bounds().width() / 2, bounds().height()));
  }
  int layouts = 0;
};

TEST(ViewTest, LayoutPassRunsLayoutSubviewsOnceAfterAChangeOfSize) {
  auto view = std::make_shared<CountingView>(Rect(0, 0, 100, 40));
  auto inner = std::make_shared<CountingView>(Rect(0, 0, 10, 10));
  view->addSubview(inner);
  // The first pass lays out both views. Asking again with nothing changed runs no layout, and
  // neither does a move that keeps the size.
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 1);
  EXPECT_EQ(inner->layouts, 1);
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 1);

  view->setFrame(Rect(5, 5, 100, 40));  // a move alone needs no layout
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 1);

  // The width of 300 makes view lay out, and its layout sets inner to 150 x 40. That is a change
  // of size, so inner lays out again within the same pass.
  view->setFrame(Rect(0, 0, 300, 40));
  view->layoutIfNeeded();
  EXPECT_EQ(view->layouts, 2);
  EXPECT_EQ(inner->frame(), Rect(0, 0, 150, 40));
  EXPECT_EQ(inner->layouts, 2);  // its size changed in its parent's layout
}

}  // namespace
}  // namespace tavrini::ui
