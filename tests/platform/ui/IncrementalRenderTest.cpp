// Redraws of damaged parts: after every kind of change the kept image equals
// a whole render of the tree, pixel for pixel, and a small change redraws a
// small part.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "tests/platform/ui/UiFixture.h"

namespace tavrini::ui {
namespace {

using test::UiTest;

// A root with an overlapping pair (a rounded box holding a label and a
// button, and a half-transparent box across it), a badge that hangs from the
// button below the box (neither clips) and a clipping view whose content
// reaches past its bottom.
struct Scene {
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 200, 120));
  std::shared_ptr<View> box = std::make_shared<View>(Rect(10, 10, 100, 60));
  std::shared_ptr<Label> label = std::make_shared<Label>(Rect(5, 5, 80, 20));
  std::shared_ptr<Button> button = std::make_shared<Button>(Rect(5, 30, 60, 24));
  std::shared_ptr<View> badge = std::make_shared<View>(Rect(0, 30, 40, 40));
  std::shared_ptr<View> glass = std::make_shared<View>(Rect(60, 40, 80, 50));
  std::shared_ptr<View> clipper = std::make_shared<View>(Rect(130, 10, 60, 100));
  std::shared_ptr<View> tall = std::make_shared<View>(Rect(5, 5, 50, 150));

  Scene() {
    root->setBackgroundColor(Color::whiteColor());
    box->setBackgroundColor(Color::white(0.8));
    box->setCornerRadius(6);
    box->setBorderWidth(1);
    box->setBorderColor(Color::black());
    label->setText("Tavrini 你好");
    button->setTitle("好", ControlStateNormal);
    button->setTitleColor(Color::black(), ControlStateNormal);
    button->setBackgroundColor(Color::whiteColor());
    badge->setBackgroundColor(Color(0.9, 0.5, 0, 1));
    glass->setBackgroundColor(Color(0, 0, 1, 0.5));
    clipper->setClipsToBounds(true);
    clipper->setBackgroundColor(Color::white(0.9));
    tall->setBackgroundColor(Color::redColor());
    box->addSubview(label);
    box->addSubview(button);
    button->addSubview(badge);
    root->addSubview(box);
    root->addSubview(glass);
    clipper->addSubview(tall);
    root->addSubview(clipper);
  }
};

// Updates the kept image and compares it with a whole render; returns the
// pixels drawn again.
long expectWholeRender(IncrementalRenderer& renderer, View& root) {
  const long pixels = renderer.update(root, 2);
  RenderedImage whole = renderToImage(root, 2);
  const RenderedImage& kept = *renderer.image();
  EXPECT_EQ(kept.pixelWidth(), whole.pixelWidth());
  EXPECT_EQ(kept.pixelHeight(), whole.pixelHeight());
  EXPECT_EQ(test::differingPixels(kept, whole), 0) << "pixels that differ from a whole render";
  return pixels;
}

struct Change {
  const char* name;
  std::function<void(Scene&)> apply;
};

class IncrementalRenderTest : public UiTest, public ::testing::WithParamInterface<Change> {};

TEST_P(IncrementalRenderTest, KeptImageEqualsAWholeRender) {
  Scene scene;
  IncrementalRenderer renderer;
  EXPECT_EQ(expectWholeRender(renderer, *scene.root), 400L * 240);
  GetParam().apply(scene);
  expectWholeRender(renderer, *scene.root);
  // Nothing more changed: nothing is drawn.
  EXPECT_EQ(renderer.update(*scene.root, 2), 0);
}

const Change kChanges[] = {
    {"Colour", [](Scene& s) { s.label->setBackgroundColor(Color::redColor()); }},
    {"Text", [](Scene& s) { s.label->setText("ni hao"); }},
    {"Pressed", [](Scene& s) { s.button->setHighlighted(true); }},
    {"Moved",
     [](Scene& s) {
       s.glass->setFrame({20, 70, 90, 30});
     }},
    {"Resized",
     [](Scene& s) {
       s.box->setFrame({10, 10, 60, 100});
     }},
    {"Hidden", [](Scene& s) { s.box->setHidden(true); }},
    {"HiddenAndShownAgain",
     [](Scene& s) {
       s.box->setHidden(true);
       s.box->setHidden(false);
     }},
    {"Removed", [](Scene& s) { s.glass->removeFromSuperview(); }},
    {"RemovedAndAddedAgain",
     [](Scene& s) {
       s.box->removeFromSuperview();
       s.root->addSubview(s.box);
     }},
    {"Added",
     [](Scene& s) {
       auto dot = std::make_shared<View>(Rect(90, 5, 20, 20));
       dot->setBackgroundColor(Color(0, 0.6, 0, 1));
       s.box->addSubview(dot);
     }},
    {"ParentFaded", [](Scene& s) { s.box->setAlpha(0.4); }},
    {"BroughtToFront", [](Scene& s) { s.root->bringSubviewToFront(s.box.get()); }},
    {"SentToBack", [](Scene& s) { s.root->sendSubviewToBack(s.glass.get()); }},
    {"Scrolled",
     [](Scene& s) {
       s.clipper->setBounds({0, 30, 60, 100});
     }},
    {"ClippingOff", [](Scene& s) { s.clipper->setClipsToBounds(false); }},
    {"Transformed", [](Scene& s) { s.glass->setTransform(AffineTransform::rotation(0.3)); }},
    // A line of text taller than its label reaches past the label's bounds.
    {"TallTextInAShortLabel",
     [](Scene& s) {
       s.label->setFont(Font::systemFont(30));
       s.label->setFrame({5, 25, 80, 6});
       s.label->setText("Ag 好");
     }},
    // What a removed view had covered outside its parent is drawn again
    // whatever becomes of that parent (or of an ancestor) before the update.
    {"ChildOutsideRemovedThenItsParent",
     [](Scene& s) {
       s.badge->removeFromSuperview();
       s.button->removeFromSuperview();
     }},
    {"ChildOutsideRemovedThenItsGrandparent",
     [](Scene& s) {
       s.badge->removeFromSuperview();
       s.box->removeFromSuperview();
     }},
    {"ChildOutsideRemovedThenItsParentMovedElsewhere",
     [](Scene& s) {
       s.badge->removeFromSuperview();
       s.glass->addSubview(s.button);
     }},
    // The hidden parent's own redraw takes back what the child covered...
    {"ChildOutsideRemovedThenItsParentHidden",
     [](Scene& s) {
       s.badge->removeFromSuperview();
       s.button->setHidden(true);
     }},
    // ...but not once the hidden parent has left the tree before that redraw:
    // its pixels and the child's are still on the image, and go with it.
    {"ChildOutsideRemovedThenItsParentHiddenAndRemoved",
     [](Scene& s) {
       s.badge->removeFromSuperview();
       s.button->setHidden(true);
       s.button->removeFromSuperview();
     }},
    {"AnimatedHalfway",
     [](Scene& s) {
       animate(1, [&] { s.glass->setCenter({150, 90}); });
       platform::RunLoop::main().advance(0.5);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, IncrementalRenderTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, SmallChangesRedrawSmallPartsAndAnimationsEveryFrame) {
  Scene scene;
  IncrementalRenderer renderer;
  expectWholeRender(renderer, *scene.root);
  const long all = 400L * 240;
  // A pressed button redraws about its own size (it is 120 by 48 pixels).
  scene.button->setHighlighted(true);
  EXPECT_LT(expectWholeRender(renderer, *scene.root), all / 8);
  // A running animation is drawn again at each step, and the end leaves
  // nothing behind.
  animate(1, [&] { scene.glass->setAlpha(0.2); });
  for (int step = 0; step < 3; ++step) {
    platform::RunLoop::main().advance(0.3);
    EXPECT_GT(expectWholeRender(renderer, *scene.root), 0) << step;
  }
  platform::RunLoop::main().advance(1);
  expectWholeRender(renderer, *scene.root);
  EXPECT_EQ(renderer.update(*scene.root, 2), 0);
  // A new scale draws everything.
  EXPECT_EQ(renderer.update(*scene.root, 1), 200L * 120);
}

}  // namespace
}  // namespace tavrini::ui
