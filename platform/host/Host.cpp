// The simulated host: lifecycle order, sizing from constraints, touches.
#include "platform/host/Host.h"

#include "platform/host/LayoutConstraint.h"

namespace tavrini::host {

// Gives the name a request is shown under; a value outside the three listed falls through the
// switch to the empty string.
const char* HostRequestName(HostRequest request) {
  switch (request) {
    case HostRequest::NextKeyboard:
      return "next-keyboard";
    case HostRequest::Dismiss:
      return "dismiss";
    case HostRequest::SupplementaryLexicon:
      return "lexicon";
  }
  return "";
}

// The window exists from construction on, so hit tests reach it before any controller is started.
Host::Host(Factory factory, InterfaceOrientation orientation)
    : factory_(std::move(factory)), orientation_(orientation), window_(std::make_unique<ui::Window>()) {}

// Stopping here hides and destroys the controller while the window it sits in still exists, since
// members are destroyed only after this body.
Host::~Host() {
  stop();
}

void Host::start() {
  if (controller_ || !factory_) return;
  controller_ = factory_();
  // A factory that yields no controller leaves the host stopped, so a later start() calls the
  // factory again.
  if (!controller_) return;
  controller_->setHost(this);
  // Asked before appear(), so the view is loaded before the controller hears that it will appear.
  controller_->view();
  appear();
}

void Host::stop() {
  if (!controller_) return;
  // A finger still down holds on to the views and recognisers under it; its
  // next phase would reach them after the controller has destroyed them.
  window_->cancelAllTouches();
  disappear();
  // Every lexicon answer queued for this controller compares the generation it captured with this
  // counter, and is dropped once they differ.
  ++*generation_;
  if (ui::View* view = controller_->view()) view->removeFromSuperview();
  controller_.reset();
}

void Host::restart() {
  stop();
  start();
}

void Host::appear() {
  if (!controller_ || visible_) return;
  controller_->viewWillAppear(false);
  window_->addSubview(controller_->sharedView());
  visible_ = true;
  layout();
  controller_->viewDidAppear(false);
  // Work queued meanwhile, such as a lexicon answer, runs only once the view is in the window and
  // laid out.
  runPending();
}

void Host::disappear() {
  if (!controller_ || !visible_) return;
  controller_->viewWillDisappear(false);
  controller_->view()->removeFromSuperview();
  visible_ = false;
  controller_->viewDidDisappear(false);
}

void Host::rotate(InterfaceOrientation orientation, double duration) {
  // The controller is told before the orientation changes, so interfaceOrientation() still gives
  // the old one during the notice.
  if (controller_ && visible_) controller_->willAnimateRotationToInterfaceOrientation(orientation, duration);
  orientation_ = orientation;
  if (visible_) layout();
}

double Host::widthForOrientation() const {
  return InterfaceOrientationIsLandscape(orientation_) ? kLandscapeWidth : kPortraitWidth;
}

void Host::layout() {
  if (!controller_) return;
  ui::View* view = controller_->view();
  controller_->updateViewConstraints();
  double height = view->frame().height();
  const auto heights = LayoutConstraint::activeConstraintsFor(view, LayoutAttribute::Height);
  // With constraints of 216 and then 260 activated, the height is 260; with none active, the
  // frame's current height stays.
  if (!heights.empty()) height = heights.back()->constant();
  const ui::Rect frame(0, 0, widthForOrientation(), height);
  window_->setFrame(frame);
  view->setFrame(frame);
  controller_->viewWillLayoutSubviews();
  view->layoutIfNeeded();
  controller_->viewDidLayoutSubviews();
  // Subviews placed by the controller lay out their own contents now.
  view->layoutIfNeeded();
}

void Host::runPending() {
  platform::RunLoop::main().runUntilIdle();
}

// A press and a release at the same point, both with touch id 0.
void Host::tap(ui::Point point) {
  press(point);
  release(point);
}

void Host::press(ui::Point point, int touchId) {
  lastTouch_ = point;
  window_->touchBegan(point, touchId);
}

void Host::move(ui::Point point, int touchId) {
  lastTouch_ = point;
  window_->touchMoved(point, touchId);
}

void Host::release(ui::Point point, int touchId) {
  lastTouch_ = point;
  window_->touchEnded(point, touchId);
}

// lastTouch_ is shared by all touch ids, so this ends the touch at the point where any touch last
// was.
void Host::release(int touchId) {
  release(lastTouch_, touchId);
}

ui::View* Host::viewAt(ui::Point point) {
  return window_->viewAt(point);
}

ui::View* Host::keyboardView() const {
  return controller_ ? controller_->view() : nullptr;
}

double Host::keyboardHeight() const {
  ui::View* view = keyboardView();
  return view ? view->frame().height() : 0;
}

void Host::record(HostRequest request) {
  // With kKeptRequests at 64, the 65th request drops the oldest one.
  if (requests_.size() >= kKeptRequests) requests_.erase(requests_.begin());
  requests_.push_back(request);
}

void Host::advanceToNextInputMode() {
  record(HostRequest::NextKeyboard);
}

void Host::dismissKeyboard() {
  record(HostRequest::Dismiss);
}

void Host::requestSupplementaryLexicon(std::function<void(const Lexicon&)> completion) {
  record(HostRequest::SupplementaryLexicon);
  Lexicon lexicon;
  // Each contact becomes an entry whose two fields both hold its name.
  for (const std::string& name : contacts_) lexicon.entries.push_back({name, name});
  // The weak pointer notices that the host itself is gone, since the counter dies with it; the
  // captured value notices a newer controller.
  std::weak_ptr<int> alive = generation_;
  const int generation = *generation_;
  platform::RunLoop::main().dispatchAsync(
      [alive, generation, lexicon = std::move(lexicon), completion = std::move(completion)] {
        auto current = alive.lock();
        if (current && *current == generation) completion(lexicon);
      });
}

}  // namespace tavrini::host
