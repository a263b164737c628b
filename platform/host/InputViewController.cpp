// Loading the root view on first use and passing requests to the host.
#include "platform/host/InputViewController.h"

namespace tavrini::host {

// The view is detached only while it still points back at this controller, so a view already
// handed to another controller keeps that link.
InputViewController::~InputViewController() {
  // The view may outlive us in someone's hands; it must not call back.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
}

// This goes through sharedView, so reading the raw pointer also triggers loading.
ui::View* InputViewController::view() {
  return sharedView().get();
}

std::shared_ptr<ui::View> InputViewController::sharedView() {
  // viewDidLoad runs only on the call that found no view, after loadView. If an override of
  // loadView sets no view, a plain one is put in first, so viewDidLoad and the caller still get a
  // view.
  if (!view_) {
    loadView();
    if (!view_) setView(std::make_shared<ui::View>());
    viewDidLoad();
  }
  return view_;
}

void InputViewController::setView(std::shared_ptr<ui::View> view) {
  // This only detaches an old view that still names this controller, for the same reason as in the
  // destructor.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewController(this);
}

void InputViewController::loadView() {
  setView(std::make_shared<ui::View>());
}

TextDocumentProxy* InputViewController::textDocumentProxy() const {
  return host_ ? &host_->textDocumentProxy() : nullptr;
}

InterfaceOrientation InputViewController::interfaceOrientation() const {
  return host_ ? host_->interfaceOrientation() : InterfaceOrientation::Portrait;
}

void InputViewController::advanceToNextInputMode() {
  if (host_) host_->advanceToNextInputMode();
}

void InputViewController::dismissKeyboard() {
  if (host_) host_->dismissKeyboard();
}

void InputViewController::requestSupplementaryLexiconWithCompletion(
    std::function<void(const Lexicon&)> completion) {
  // An empty completion is dropped here, so the host is only handed a callable it can invoke.
  if (host_ && completion) host_->requestSupplementaryLexicon(std::move(completion));
}

}  // namespace tavrini::host
