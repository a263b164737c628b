// The view tree: geometry, hierarchy, autoresizing, layout and hit testing.
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/ui/AnimationDetail.h"
#include "platform/ui/DrawnDetail.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Graphics.h"

namespace tavrini::ui {

namespace {

// One counter shared by every view. Each visual change or layout request increases it, and
// changeCount exposes it so a caller can tell whether anything changed since it last looked.
std::uint64_t gChangeCount = 0;

using Property = detail::PropertyAnimation::Property;

// One axis of autoresizing: the flexible parts among the leading margin, the
// size and the trailing margin share the change in proportion to their
// current lengths (equally when those are all zero).
void resizeAxis(double& origin, double& length, double oldParent, double newParent, bool flexLead,
                bool flexSize, bool flexTrail) {
  double delta = newParent - oldParent;
  // Nothing moves when the parent's length is unchanged or no part is flexible. This also means
  // `parts` below is never zero.
  if (delta == 0 || !(flexLead || flexSize || flexTrail)) return;
  double lead = origin, size = length, trail = oldParent - origin - length;
  double total = (flexLead ? std::max(lead, 0.0) : 0) + (flexSize ? std::max(size, 0.0) : 0) +
                 (flexTrail ? std::max(trail, 0.0) : 0);
  // Example: a parent growing from 320 to 480 (delta 160), with a child at x 20 and width 100,
  // leaves a trailing margin of 200. With width and right margin flexible, the total is 300. The
  // width gains 160 × 100 / 300 ≈ 53.3, and the trailing margin implicitly takes the remaining
  // ≈106.7.
  int parts = flexLead + flexSize + flexTrail;
  auto share = [&](bool flexible, double value) {
    if (!flexible) return 0.0;
    return total > 0 ? delta * std::max(value, 0.0) / total : delta / parts;
  };
  origin += share(flexLead, lead);
  // A shrinking parent can never make the length negative. The trailing margin is not stored; it
  // is whatever the parent's length leaves.
  length = std::max(0.0, length + share(flexSize, size));
}

}  // namespace

Point Touch::locationInView(const View* view) const {
  // A null view means window coordinates, which are returned as stored.
  return view ? view->convertPointFromView(locationInWindow, nullptr) : locationInWindow;
}

Point Touch::previousLocationInView(const View* view) const {
  return view ? view->convertPointFromView(previousLocationInWindow, nullptr) : previousLocationInWindow;
}

// By default each touch event is handed up the responder chain until some responder overrides it
// or the chain ends.
void Responder::touchesBegan(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesBegan(touch);
}
void Responder::touchesMoved(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesMoved(touch);
}
void Responder::touchesEnded(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesEnded(touch);
}
void Responder::touchesCancelled(const Touch& touch) {
  if (Responder* next = nextResponder()) next->touchesCancelled(touch);
}

// The frame is stored as a center plus a bounds size. The bounds origin starts at 0, 0.
View::View(const Rect& frame) : center_(frame.center()), bounds_(0, 0, frame.width(), frame.height()) {}

View::~View() {
  // Running animations are ended, and children and recognisers drop their pointer back to this
  // view.
  for (auto& animation : animations_) detail::endAnimation(*animation, false);
  for (auto& child : subviews_) child->superview_ = nullptr;
  for (auto& recognizer : recognizers_) recognizer->view_ = nullptr;
}

std::uint64_t View::changeCount() {
  return gChangeCount;
}
void View::changed() {
  ++gChangeCount;
  // Every visual change both marks this view for redraw and increases the shared counter.
  needsDisplay_ = true;
}

void View::markSubtreeNeedsDisplay() {
  needsDisplay_ = true;
  for (auto& child : subviews_) child->markSubtreeNeedsDisplay();
}

Rect detail::DrawnAccess::takeInk(View& view, Rect ink) {
  // Gathers the area this view last drew, if it was visible, together with lostInk and its
  // subviews' areas. Each view's record is reset and marked for redraw, so it draws afresh
  // wherever it goes next.
  if (view.drawn_.visible) ink = ink.unionWith(view.drawn_.ink);
  // What its own removed subviews had covered waits for the next redraw
  // here; the view leaves the tree before that redraw could reach it.
  ink = ink.unionWith(view.lostInk_);
  view.lostInk_ = Rect();
  view.drawn_ = View::Drawn{};
  view.needsDisplay_ = true;
  for (auto& child : view.subviews_) ink = takeInk(*child, ink);
  return ink;
}

void View::setNeedsDisplay() {
  changed();
}

// Geometry ------------------------------------------------------------------

Rect View::frame() const {
  // The bounds are centred on 0, 0, transformed, then moved to the center. Example: bounds 100 ×
  // 50 and center (60, 40) give the frame (10, 15, 100, 50).
  Rect local(-bounds_.width() / 2, -bounds_.height() / 2, bounds_.width(), bounds_.height());
  if (transform_.isIdentity()) return local.offsetBy(center_.x, center_.y);
  return transform_.apply(local).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
  Size size = frame.size;
  // For a pure scale, the frame size is divided by the scale so the transformed frame matches the
  // request. Example: a scale of 2 and a frame width of 200 give a bounds width of 100. Under any
  // other transform, the frame size is used as the bounds size.
  if (!transform_.isIdentity() && transform_.b == 0 && transform_.c == 0 && transform_.a != 0 &&
      transform_.d != 0) {
    size = {size.width / std::abs(transform_.a), size.height / std::abs(transform_.d)};
  }
  setCenter(frame.center());
  // The bounds origin is kept, so a scroll view's content offset survives a new frame.
  setBounds(Rect(bounds_.origin, size));
}

void View::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  Rect old = bounds_;
  // The old and new values go to detail::recordChange before the field is overwritten. setCenter,
  // setTransform and setAlpha do the same.
  detail::recordChange(*this, Property::Bounds, detail::pack(old), detail::pack(bounds));
  bounds_ = bounds;
  // Only a change of size autoresizes subviews and asks for layout. Changing only the origin, as
  // scrolling does, skips both.
  if (old.size != bounds.size) boundsSizeDidChange(old.size);
  changed();
}

void View::boundsSizeDidChange(Size oldSize) {
  resizeSubviews(oldSize);
  setNeedsLayout();
}

void View::setCenter(Point center) {
  if (center == center_) return;
  detail::recordChange(*this, Property::Center, detail::pack(center_), detail::pack(center));
  center_ = center;
  changed();
}

void View::setTransform(const AffineTransform& transform) {
  if (transform == transform_) return;
  detail::recordChange(*this, Property::Transform, detail::pack(transform_), detail::pack(transform));
  transform_ = transform;
  changed();
}

void View::resizeSubviews(Size oldSize) {
  // With autoresizing off, subviews keep their frames when this view changes size.
  if (!autoresizesSubviews_) return;
  for (auto& child : subviews_) {
    unsigned mask = child->autoresizingMask_;
    if (mask == AutoresizingNone) continue;
    // Works on each child's frame, so setFrame below applies that child's own scale.
    Rect f = child->frame();
    double x = f.x(), y = f.y(), w = f.width(), h = f.height();
    resizeAxis(x, w, oldSize.width, bounds_.width(), mask & FlexibleLeftMargin, mask & FlexibleWidth,
               mask & FlexibleRightMargin);
    resizeAxis(y, h, oldSize.height, bounds_.height(), mask & FlexibleTopMargin, mask & FlexibleHeight,
               mask & FlexibleBottomMargin);
    child->setFrame({x, y, w, h});
  }
}

// From this view's coordinates into its superview's.
static Point toSuper(const View& v, Point p) {
  Rect b = v.bounds();
  // Measures the point from the bounds' centre, applies the transform, then adds the center.
  // Example: bounds (0, 100, 320, 568) and center (160, 284) map content point (10, 110) to (10,
  // 10), so content scrolled by 100 shows 100 higher.
  Point local{p.x - b.x() - b.width() / 2, p.y - b.y() - b.height() / 2};
  Point moved = v.transform().isIdentity() ? local : v.transform().apply(local);
  return {moved.x + v.center().x, moved.y + v.center().y};
}

static Point fromSuper(const View& v, Point p) {
  Rect b = v.bounds();
  Point local{p.x - v.center().x, p.y - v.center().y};
  if (!v.transform().isIdentity()) local = v.transform().inverted().apply(local);
  return {local.x + b.x() + b.width() / 2, local.y + b.y() + b.height() / 2};
}

Point View::convertPointToView(Point p, const View* other) const {
  // Up to the root, then down to `other`.
  for (const View* v = this; v->superview_; v = v->superview_) p = toSuper(*v, p);
  return other ? other->convertPointFromView(p, nullptr) : p;
}

Point View::convertPointFromView(Point p, const View* other) const {
  if (other) p = other->convertPointToView(p, nullptr);
  std::vector<const View*> chain;
  // Ancestors are collected bottom-up, then applied from the root down, the reverse of
  // convertPointToView.
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuper(**it, p);
  return p;
}

Rect View::convertRectToView(const Rect& r, const View* other) const {
  // All four corners are converted and their bounding box is taken, so a rotated view gives a
  // rectangle that covers it.
  Point a = convertPointToView({r.minX(), r.minY()}, other);
  Point b = convertPointToView({r.maxX(), r.maxY()}, other);
  Point c = convertPointToView({r.maxX(), r.minY()}, other);
  Point d = convertPointToView({r.minX(), r.maxY()}, other);
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect View::convertRectFromView(const Rect& r, const View* other) const {
  Point a = convertPointFromView({r.minX(), r.minY()}, other);
  Point b = convertPointFromView({r.maxX(), r.maxY()}, other);
  Point c = convertPointFromView({r.maxX(), r.minY()}, other);
  Point d = convertPointFromView({r.minX(), r.maxY()}, other);
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}

// Hierarchy -----------------------------------------------------------------

void View::addSubview(std::shared_ptr<View> view) {
  insertSubview(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  // Refuses null, the view itself, and any of its ancestors. Each of these would make the tree a
  // cycle.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  if (view->superview_ == this) {
    // Already here: only its place changes.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // Erasing first shifts later positions down by one. Example: moving A in [A, B, C] to index 3
    // gives from 0, then [B, C], then index 2, then [B, C, A].
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                     view);
    changed();
    // A move among siblings marks it for redraw but sends no add or move notifications.
    view->markSubtreeNeedsDisplay();
    return;
  }
  // The view leaves any previous parent first, which also marks that parent for redraw.
  view->detachFromSuperview();
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
  view->superview_ = this;
  // If the incoming subtree still has layout pending, the marks are carried up through its new
  // ancestors, so a pass from the root reaches it.
  if (view->subtreeNeedsLayout_) markSubtreeNeedsLayout();
  changed();
  // The parent's didAddSubview runs first, then the child's didMoveToSuperview.
  didAddSubview(view.get());
  view->didMoveToSuperview();
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  // An unknown sibling puts the view on top.
  std::size_t index =
      it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin());
  insertSubview(std::move(view), index);
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == sibling; });
  std::size_t index =
      it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1;
  insertSubview(std::move(view), index);
}

void View::detachFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  // willRemoveSubview runs while the view is still a subview.
  parent->willRemoveSubview(this);
  auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                         [&](auto& s) { return s.get() == this; });
  superview_ = nullptr;
  // The caller holds a reference of its own while the view moves.
  if (it != parent->subviews_.end()) parent->subviews_.erase(it);
  // What it covered is drawn again; wherever it goes next, it is drawn anew.
  parent->lostInk_ = detail::DrawnAccess::takeInk(*this, parent->lostInk_);
  changed();
}

void View::removeFromSuperview() {
  if (!superview_) return;
  // The superview may hold the last reference; keep the view alive until
  // its notification has run.
  std::shared_ptr<View> keep = weak_from_this().lock();
  detachFromSuperview();
  // Runs after superview_ has been cleared, so the view sees that it has no parent.
  didMoveToSuperview();
}

void View::bringSubviewToFront(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  // The last subview is drawn last and hit-tested first.
  std::rotate(it, it + 1, subviews_.end());
  changed();
  (*std::prev(subviews_.end()))->markSubtreeNeedsDisplay();
}

void View::sendSubviewToBack(const View* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](auto& s) { return s.get() == view; });
  if (it == subviews_.end()) return;
  std::rotate(subviews_.begin(), it, it + 1);
  changed();
  subviews_.front()->markSubtreeNeedsDisplay();
}

bool View::isDescendantOf(const View* view) const {
  // The walk starts at this view, so a view counts as its own descendant.
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

View* View::rootView() {
  View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

const View* View::rootView() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v;
}

View* View::viewWithTag(int tag) {
  // Searches depth first, with the view itself first, then subviews in order. It returns the first
  // match.
  if (tag_ == tag) return this;
  for (auto& child : subviews_) {
    if (View* found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// Look ----------------------------------------------------------------------

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  changed();
}

void View::setAlpha(double alpha) {
  // Clamping before the comparison makes, for example, 1.5 on an opaque view a no-op.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  detail::recordChange(*this, Property::Alpha, detail::pack(alpha_), detail::pack(alpha));
  alpha_ = alpha;
  changed();
}

void View::setBackgroundColor(const Color& color) {
  backgroundColor_ = color;
  changed();
}

void View::setBackgroundPattern(std::shared_ptr<Image> image) {
  backgroundPattern_ = std::move(image);
  changed();
}

void View::setClipsToBounds(bool clips) {
  clipsToBounds_ = clips;
  changed();
}

void View::setCornerRadius(double radius) {
  cornerRadius_ = std::max(0.0, radius);
  changed();
}

void View::setBorderWidth(double width) {
  borderWidth_ = std::max(0.0, width);
  changed();
}

void View::setBorderColor(const Color& color) {
  borderColor_ = color;
  changed();
}

// Layout and drawing --------------------------------------------------------

void View::setNeedsLayout() {
  needsLayout_ = true;
  markSubtreeNeedsLayout();
  // A window must run the layout pass; what the pass changes marks itself.
  ++gChangeCount;
}

void View::markSubtreeNeedsLayout() {
  // Whenever a view is marked, so are all its ancestors: the walk can stop at
  // the first one already marked.
  for (View* view = this; view && !view->subtreeNeedsLayout_; view = view->superview_) {
    view->subtreeNeedsLayout_ = true;
  }
}

void View::layoutIfNeeded() {
  // A pass over a tree where nothing changed visits only its root.
  if (!subtreeNeedsLayout_) return;
  // Flags are cleared before layoutSubviews runs. A layout that calls setNeedsLayout on itself is
  // therefore kept for the next pass.
  subtreeNeedsLayout_ = false;
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  // layoutSubviews may add or remove subviews: walk a copy.
  auto children = subviews_;
  for (auto& child : children) child->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const {
  // By default the current size fits. sizeToFit keeps the frame's origin and applies that size.
  return bounds_.size;
}

void View::sizeToFit() {
  Rect f = frame();
  Size size = sizeThatFits(bounds_.size);
  setFrame({f.origin, size});
}

void View::drawRect(Graphics&, const Rect&) {}

// Touches -------------------------------------------------------------------

View* View::hitTest(Point point) {
  // A hidden view, a non-interactive view or a nearly transparent one takes its whole subtree out
  // of hit testing.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(point)) return nullptr;
  // Frontmost subviews are tried first, each in its own coordinates. The parent's pointInside test
  // above already excludes subviews outside its bounds.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* child = it->get();
    if (View* hit = child->hitTest(fromSuper(*child, point))) return hit;
  }
  return this;
}

bool View::pointInside(Point point) const {
  return bounds_.contains(point);
}

Responder* View::nextResponder() const {
  // A view controller, when set, comes before the superview in the responder chain.
  if (viewController_) return viewController_;
  return superview_;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // A recogniser attached to another view is taken from it first. Adding one that is already here
  // changes nothing.
  if (recognizer->view_ && recognizer->view_ != this)
    recognizer->view_->removeGestureRecognizer(recognizer.get());
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizer->view_ = this;
  recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it =
      std::find_if(recognizers_.begin(), recognizers_.end(), [&](auto& r) { return r.get() == recognizer; });
  if (it == recognizers_.end()) return;
  (*it)->view_ = nullptr;
  recognizers_.erase(it);
}

// Animation -----------------------------------------------------------------

namespace {
const detail::PropertyAnimation* find(const std::vector<std::unique_ptr<detail::PropertyAnimation>>& list,
                                      Property property) {
  for (auto& a : list) {
    if (a->property == property) return a.get();
  }
  return nullptr;
}
}  // namespace

double View::presentationAlpha() const {
  const auto* a = find(animations_, Property::Alpha);
  // Returns the value an animation is showing right now, or the model value when no animation is
  // running for the property. The other presentation getters below work the same way.
  return a ? a->current()[0] : alpha_;
}

Point View::presentationCenter() const {
  const auto* a = find(animations_, Property::Center);
  if (!a) return center_;
  auto v = a->current();
  return {v[0], v[1]};
}

Rect View::presentationBounds() const {
  const auto* a = find(animations_, Property::Bounds);
  if (!a) return bounds_;
  auto v = a->current();
  return {v[0], v[1], v[2], v[3]};
}

AffineTransform View::presentationTransform() const {
  const auto* a = find(animations_, Property::Transform);
  if (!a) return transform_;
  auto v = a->current();
  return {v[0], v[1], v[2], v[3], v[4], v[5]};
}

void View::removeAllAnimations() {
  // The list is moved out first, so the loop walks its own copy even if ending an animation
  // touches animations_.
  auto list = std::move(animations_);
  animations_.clear();
  for (auto& a : list) detail::endAnimation(*a, false);
  changed();
}

}  // namespace tavrini::ui
