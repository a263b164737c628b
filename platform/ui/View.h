// The base object of the view layer: a rectangle in its superview with an
// ordered list of subviews, drawn back to front, hit-tested front to back.
//
// Views are shared objects: make them with std::make_shared. A superview
// holds its subviews; the superview link is a plain back pointer that is
// cleared when the view is removed. Anyone else may keep a view alive with
// its own shared_ptr (a layout's list of keys, a controller's panel that is
// shown and dismissed again), and nothing breaks when the view leaves the
// tree. Delegates, targets and view controllers are never owned by views.
//
// Geometry follows the phone's rules: `frame` is the rectangle in the
// superview's coordinates; `bounds` is the view's own coordinate space (its
// origin is the point shown at the top-left corner); `center` and `transform`
// place the bounds in the superview. Frames are not rounded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Responder.h"

namespace tavrini::ui {

class Graphics;
class GestureRecognizer;

namespace detail {
struct PropertyAnimation;
struct AnimationAccess;
struct DrawnAccess;
}  // namespace detail

// How a subview follows changes of its superview's size.
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  FlexibleLeftMargin = 1 << 0,
  FlexibleWidth = 1 << 1,
  FlexibleRightMargin = 1 << 2,
  FlexibleTopMargin = 1 << 3,
  FlexibleHeight = 1 << 4,
  FlexibleBottomMargin = 1 << 5,
};

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  explicit View(const Rect& frame = {});
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Geometry ---------------------------------------------------------------
  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  // Applied around the center; the frame is then the transformed bounding box.
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);

  // Conversions between this view's coordinates and `other`'s; a null
  // `other` means the root of this view's tree (the window).
  Point convertPointToView(Point p, const View* other) const;
  Point convertPointFromView(Point p, const View* other) const;
  Rect convertRectToView(const Rect& r, const View* other) const;
  Rect convertRectFromView(const Rect& r, const View* other) const;

  // Hierarchy ---------------------------------------------------------------
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adds `view` in front of all other subviews, taking it from its former
  // superview; adding a subview again brings it to the front.
  void addSubview(std::shared_ptr<View> view);
  // Inserts at `index` in back-to-front order (clamped to the count).
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  // Takes the view out of its superview; nothing happens without one.
  void removeFromSuperview();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  // True for the view itself and for everything below it.
  bool isDescendantOf(const View* view) const;
  // The topmost ancestor (the view itself when it has no superview).
  View* rootView();
  const View* rootView() const;
  // Depth first, this view first; nullptr when no view carries the tag.
  View* viewWithTag(int tag);
  std::shared_ptr<View> sharedFromThis() { return shared_from_this(); }

  // Look ---------------------------------------------------------------------
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  // Filled before anything else; clear (the default) fills nothing.
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(const Color& color);
  // A pattern image tiled over the bounds, above the background colour.
  std::shared_ptr<Image> backgroundPattern() const { return backgroundPattern_; }
  void setBackgroundPattern(std::shared_ptr<Image> image);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  // Clips subviews (and drawing) to the bounds, rounded by the corner radius.
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);
  Color borderColor() const { return borderColor_; }
  void setBorderColor(const Color& color);
  // When true (the default), a change of size resizes subviews by their masks.
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool value) { autoresizesSubviews_ = value; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }

  // Layout and drawing ------------------------------------------------------
  // Marks the view for layoutSubviews at the next layout pass.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // The layout pass: layoutSubviews here when marked, then in every subview.
  void layoutIfNeeded();
  // Places subviews; the default does nothing (autoresizing happens when
  // the size changes).
  virtual void layoutSubviews() {}
  // The size the view would like within `size`; the default is its own.
  virtual Size sizeThatFits(Size size) const;
  // Resizes the bounds to sizeThatFits, keeping the frame's origin.
  void sizeToFit();
  // Marks the view as changed so that a window redraws it.
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  // Draws the view's own content in its bounds, after background and
  // pattern and before the subviews. `dirty` is the part that is needed.
  virtual void drawRect(Graphics& graphics, const Rect& dirty);
  // How far (in points) beyond its bounds this view's drawing reads what is
  // drawn beneath it (a blur of the backdrop); negative when it reads none.
  virtual double backdropReach() const { return -1; }
  // Incremented by every visible change of any view; a window redraws when
  // it moves.
  static std::uint64_t changeCount();

  // Touches -----------------------------------------------------------------
  // The deepest visible, interactive view under `point` (in this view's
  // coordinates), front to back; nullptr when the point is not inside.
  // Hidden views, views with user interaction off and views with alpha
  // below 0.01 are skipped together with their subviews.
  virtual View* hitTest(Point point);
  // Whether the view takes a touch at `point`; the bounds by default.
  virtual bool pointInside(Point point) const;
  // The view controller that receives touches after this view; not owned.
  void setViewController(Responder* controller) { viewController_ = controller; }
  Responder* viewController() const { return viewController_; }
  Responder* nextResponder() const override;

  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // Animation ---------------------------------------------------------------
  // The values on screen: while an animation runs they lie between the old
  // and the new value; otherwise they are the values above.
  double presentationAlpha() const;
  Point presentationCenter() const;
  Rect presentationBounds() const;
  AffineTransform presentationTransform() const;
  bool hasAnimations() const { return !animations_.empty(); }
  // Ends running animations at their final values; their completions are
  // told they did not finish.
  void removeAllAnimations();

  // Notifications for subclasses.
  virtual void didAddSubview(View*) {}
  virtual void willRemoveSubview(View*) {}
  virtual void didMoveToSuperview() {}

 protected:
  // Called when the bounds' size changed, before the layout mark is set.
  virtual void boundsSizeDidChange(Size oldSize);

 private:
  friend struct detail::AnimationAccess;
  friend struct detail::DrawnAccess;

  // What the last redraw of damaged parts (IncrementalRenderer, Render.h)
  // drew of this view, to tell what changed since.
  struct Drawn {
    // From the view's bounds to the image's pixels; the bounds; the opacity
    // with the ancestors'; whether it was drawn at all; its clipping.
    double matrix[6] = {0, 0, 0, 0, 0, 0};
    Rect bounds;
    double alpha = 0;
    bool visible = false;
    bool clips = false;
    // Everything its own drawing covered, in pixels of the image.
    Rect ink;
    // Damaged at the redraw under way.
    bool fresh = false;
  };

  void detachFromSuperview();
  void markSubtreeNeedsLayout();
  void resizeSubviews(Size oldSize);
  void changed();
  // Every view below and including this one is drawn again at the next redraw.
  void markSubtreeNeedsDisplay();

  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  Point center_;
  Rect bounds_;
  AffineTransform transform_;
  bool hidden_ = false;
  double alpha_ = 1;
  Color backgroundColor_ = Color::clear();
  std::shared_ptr<Image> backgroundPattern_;
  bool userInteractionEnabled_ = true;
  bool clipsToBounds_ = false;
  int tag_ = 0;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  bool autoresizesSubviews_ = true;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool opaque_ = true;
  bool needsLayout_ = true;
  // This view or one below it waits for layoutSubviews.
  bool subtreeNeedsLayout_ = true;
  Responder* viewController_ = nullptr;
  // Its look changed since the last redraw of damaged parts.
  bool needsDisplay_ = true;
  Drawn drawn_;
  // Pixels that removed subviews had covered, to be drawn again.
  Rect lostInk_;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::vector<std::unique_ptr<detail::PropertyAnimation>> animations_;
};

}  // namespace tavrini::ui
