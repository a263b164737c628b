// The desktop front end of the view layer: one GTK 4 window that shows a
// ui::Window's view tree in a drawing area, optionally below a real text
// field (a GtkTextView) that a keyboard types into.
//
// Presses, moves and releases of the mouse's first button and of touches
// become touches of the view tree; the main run loop runs on the real clock
// inside GLib's main loop, so timers, holds and animations behave as on the
// phone. The tree is redrawn when a view reports a change, and frame by
// frame while timers or animations are due soon.
//
// GTK is used only here and in the programs of tools/: the engine, the
// keyboard and their tests never see it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Window.h"

namespace tavrini::window {

// The window's text field: where a keyboard's text goes, at the cursor.
class TextField {
 public:
  virtual ~TextField() = default;
  virtual void insertText(const std::string& text) = 0;
  // Deletes the selection, or the character (grapheme) before the cursor.
  virtual void deleteBackward() = 0;
  virtual std::string text() const = 0;
  // The text between the start of the field and the cursor.
  virtual std::string textBeforeCursor() const = 0;
};

// Where the time of one click went, in milliseconds: from the event reaching
// the window to its redraw on the window's surface (`total`), made of the
// event's handling up to the redraw request, the wait for the frame clock to
// call the drawing, the drawing itself, and the rest of the frame (GTK's
// rendering and the copy to the screen).
struct ClickTimings {
  double total = 0, toRequest = 0, toDraw = 0, drawing = 0, toScreen = 0;
};

struct DesktopWindowOptions {
  std::string title = "Tavrini";
  // A text field above the view tree.
  bool textField = false;
  // Timings of clicks that changed what the tree shows, one a line, written
  // at exit: the five numbers of ClickTimings, in their order, tab-separated.
  std::filesystem::path timingsFile;
  // For programs that drive the window from outside (the GUI test): the
  // text field's content, rewritten on every change, and a description of
  // what the tree shows (see DescribeTree), rewritten after every redraw and
  // headed by the line "area X Y N W H": the tree's origin in the window's own
  // coordinates, the number of redraws so far and the tree's size. Lines
  // "control X Y W H LABEL" give the window's own visible buttons, in the
  // window's coordinates, and "field" (no frame) the font family in which
  // the text field shows Latin letters; the file is rewritten when the
  // buttons or the tree move too.
  std::filesystem::path textFile;
  std::filesystem::path describeFile;
  // With a text field: the label of the button that stands in the tree's
  // place while it is hidden; empty for no button.
  std::string showTreeLabel;
  // With a text field: the label of a button beside it that calls
  // onRotateClicked, as Ctrl+R does; empty for neither.
  std::string rotateLabel;
  std::string rotateTooltip;
};

class DesktopWindow {
 public:
  // Opens GTK; false (with a line on standard error) when no display can be used.
  static bool initialize();

  // `root` is borrowed and must outlive the window; its bounds give the
  // drawing area's size in points.
  DesktopWindow(ui::Window& root, DesktopWindowOptions options);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Shows the window and runs until it is closed or quit() is called, or
  // until SIGTERM, SIGINT, SIGHUP or SIGPIPE comes, and returns 0; after a
  // signal the process ends by it once it exits (see tools::TerminationSignals).
  int run();
  void quit();

  // Null without a text field.
  TextField* textField();
  // Shows or hides the view tree (the keyboard's place below the text field).
  void setTreeVisible(bool visible);
  bool isTreeVisible() const;
  // Called when the text field is clicked (a dismissed keyboard comes back).
  std::function<void()> onTextFieldClicked;
  // Called when the button in the hidden tree's place is clicked.
  std::function<void()> onShowTreeClicked;
  // Called by the rotate button and by Ctrl+R.
  std::function<void()> onRotateClicked;
  // The width in points of the row above the tree (the text field and its
  // button); the window is as wide as the wider of it and the tree.
  void setRowWidth(double width);
  // Called on each turn of the loop after timers ran, before redrawing.
  std::function<void()> onTurn;

  // Runs what is due and redraws what changed; the event handlers call it,
  // and so may code that changes the tree from outside.
  void pump();

  // Click-to-redraw times so far.
  const std::vector<ClickTimings>& clickTimings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One line for each visible view that shows a text (buttons by title,
// labels), front to back: "button|label<TAB>x<TAB>y<TAB>width<TAB>height<TAB>text",
// with the frame in `root`'s coordinates.
std::string DescribeTree(ui::View& root);

// The value below which `fraction` of `samples` lie (nearest rank); 0 when empty.
double Percentile(std::vector<double> samples, double fraction);

}  // namespace tavrini::window
