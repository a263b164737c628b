// GTK 4 hosting of a view tree: events in, run loop on the real clock, cairo
// drawing out, and the text field.
#include "tools/window/DesktopWindow.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/Xlib.h>
#include <gdk/x11/gdkx.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "tools/common/TerminationSignals.h"

namespace tavrini::window {

namespace {

// A GtkTextView as the keyboard's text target.
class GtkTextField : public TextField {
 public:
  explicit GtkTextField(GtkTextView* view) : view_(view) {}

  void insertText(const std::string& text) override {
    // GTK refuses text that is not UTF-8; a bad string from the keyboard is dropped, not half-inserted.
    if (text.empty() || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view_);
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
    gtk_text_buffer_insert_at_cursor(buffer, text.data(), static_cast<int>(text.size()));
    gtk_text_buffer_end_user_action(buffer);
    gtk_text_view_scroll_mark_onscreen(view_, gtk_text_buffer_get_insert(buffer));
  }

  void deleteBackward() override {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view_);
    if (gtk_text_buffer_delete_selection(buffer, TRUE, TRUE)) return;
    GtkTextIter cursor;
    gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
    gtk_text_buffer_backspace(buffer, &cursor, TRUE, TRUE);
  }

  std::string text() const override {
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(gtk_text_view_get_buffer(view_), &start, &end);
    return range(start, end);
  }

  std::string textBeforeCursor() const override {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view_);
    GtkTextIter start, cursor;
    gtk_text_buffer_get_start_iter(buffer, &start);
    gtk_text_buffer_get_iter_at_mark(buffer, &cursor, gtk_text_buffer_get_insert(buffer));
    return range(start, cursor);
  }

 private:
  std::string range(const GtkTextIter& start, const GtkTextIter& end) const {
    char* chars = gtk_text_buffer_get_text(gtk_text_view_get_buffer(view_), &start, &end, FALSE);
    std::string result = chars ? chars : "";
    g_free(chars);
    return result;
  }

  GtkTextView* view_;
};

double monotonicMilliseconds() {
  return static_cast<double>(g_get_monotonic_time()) / 1000.0;
}

void describeInto(ui::View& view, ui::View& root, std::string& out) {
  if (view.isHidden() || view.alpha() < 0.01) return;
  std::string kind, text;
  ui::Rect frame = view.bounds();
  if (auto* button = dynamic_cast<ui::Button*>(&view)) {
    kind = "button";
    text = button->currentTitle();
  } else if (auto* label = dynamic_cast<ui::Label*>(&view)) {
    kind = "label";
    text = label->text();
    // Where the text is inked: a key's label boxes are taller than their glyphs
    // and overlap where the glyphs do not.
    const ui::Rect inked = label->textGlyphBounds();
    if (!inked.isEmpty()) frame = inked;
  }
  if (!text.empty()) {
    ui::Rect r = view.convertRectToView(frame, &root);
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "\t%.1f\t%.1f\t%.1f\t%.1f\t", r.x(), r.y(), r.width(), r.height());
    for (char& c : text) {
      if (c == '\n' || c == '\t') c = ' ';
    }
    out += kind + numbers + text + "\n";
  }
  for (auto& sub : view.subviews()) describeInto(*sub, root, out);
}

void writeFile(const std::filesystem::path& path, const std::string& content) {
  // Replaced whole, so a reader never sees half of it.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << content;
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
}

// The display went away (the X server ended, or its connection broke).
// GDK's own answer is to exit the process at once, with nothing released:
// a window ends in order instead, as when it is closed, and then exits with
// status 1. The loop that runs is told to quit; one that runs later quits at once.
bool g_displayLost = false;
GMainLoop* g_runningLoop = nullptr;

#ifdef GDK_WINDOWING_X11
int OnDisplayLost(Display* display) {
  if (!g_displayLost) {
    std::fprintf(stderr, "lost the connection to the display %s: closing the window\n",
                 DisplayString(display));
  }
  g_displayLost = true;
  return 0;
}

// Called by the X library after OnDisplayLost, instead of its exit: every
// later call on the display returns at once, and the loop goes on to its end.
void AfterDisplayLost(Display*, void*) {
  if (g_runningLoop) g_main_loop_quit(g_runningLoop);
}
#endif

void EndInOrderWhenTheDisplayGoes() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  XSetIOErrorHandler(&OnDisplayLost);
  XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(display), &AfterDisplayLost, nullptr);
#endif
}

}  // namespace

std::string DescribeTree(ui::View& root) {
  std::string out;
  describeInto(root, root, out);
  return out;
}

double Percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  double rank = std::ceil(std::clamp(fraction, 0.0, 1.0) * static_cast<double>(samples.size()));
  std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  return samples[std::min(index, samples.size() - 1)];
}

struct DesktopWindow::Impl {
  DesktopWindow& owner;
  ui::Window& root;
  DesktopWindowOptions options;
  GtkWidget* window = nullptr;
  GtkWidget* area = nullptr;
  GtkWidget* textView = nullptr;
  GtkWidget* row = nullptr;
  GtkWidget* showButton = nullptr;
  GtkWidget* rotateButton = nullptr;
  int rowWidth = 0;
  // The tree's place and the window's buttons as last described.
  std::string describedGeometry;
  int areaWidth = 0;
  int areaHeight = 0;
  std::unique_ptr<GtkTextField> textField;
  GMainLoop* loop = nullptr;
  guint timeout = 0;
  guint tick = 0;
  bool ticking = false;
  std::uint64_t drawnChange = ~std::uint64_t{0};
  ui::IncrementalRenderer renderer;
  guint redrawSoon = 0;
  bool mouseDown = false;
  std::map<GdkEventSequence*, int> touchIds;
  int nextTouchId = 1;
  // The click whose redraw is awaited: when its event came in, when the
  // redraw was asked for, and when the drawing began and ended (ms; -1 not yet).
  struct ClickTiming {
    double event = -1, requested = -1, drawStart = -1, drawEnd = -1;
  };
  ClickTiming click;
  std::vector<ClickTimings> timings;
  std::uint64_t draws = 0;
  GdkFrameClock* frameClock = nullptr;
  gulong afterPaint = 0;

  Impl(DesktopWindow& o, ui::Window& r, DesktopWindowOptions opts)
      : owner(o), root(r), options(std::move(opts)) {}

  ui::Point toTree(GdkEvent* event) const {
    double x = 0, y = 0;
    gdk_event_get_position(event, &x, &y);
    // Event positions are in the surface's coordinates; the tree starts at the drawing area.
    GtkNative* native = gtk_widget_get_native(area);
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    double ax = 0, ay = 0;
    gtk_widget_translate_coordinates(GTK_WIDGET(native), area, x - sx, y - sy, &ax, &ay);
    return {ax, ay};
  }

  gboolean handle(GdkEvent* event) {
    const double started = monotonicMilliseconds();
    bool click = false;
    const GdkEventType type = gdk_event_get_event_type(event);
    // A touch screen's first finger also arrives as made-up mouse events; the touch itself counts.
    if ((type == GDK_BUTTON_PRESS || type == GDK_BUTTON_RELEASE || type == GDK_MOTION_NOTIFY) &&
        gdk_event_get_pointer_emulated(event))
      return GDK_EVENT_STOP;
    switch (type) {
      case GDK_BUTTON_PRESS:
        if (gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY) return GDK_EVENT_PROPAGATE;
        mouseDown = true;
        root.touchBegan(toTree(event), 0);
        click = true;
        break;
      case GDK_MOTION_NOTIFY:
        if (!mouseDown) return GDK_EVENT_PROPAGATE;
        root.touchMoved(toTree(event), 0);
        break;
      case GDK_BUTTON_RELEASE:
        if (gdk_button_event_get_button(event) != GDK_BUTTON_PRIMARY || !mouseDown)
          return GDK_EVENT_PROPAGATE;
        mouseDown = false;
        root.touchEnded(toTree(event), 0);
        click = true;
        break;
      case GDK_TOUCH_BEGIN: {
        int id = nextTouchId++;
        touchIds[gdk_event_get_event_sequence(event)] = id;
        root.touchBegan(toTree(event), id);
        click = true;
        break;
      }
      case GDK_TOUCH_UPDATE: {
        auto it = touchIds.find(gdk_event_get_event_sequence(event));
        if (it == touchIds.end()) return GDK_EVENT_PROPAGATE;
        root.touchMoved(toTree(event), it->second);
        break;
      }
      case GDK_TOUCH_END:
      case GDK_TOUCH_CANCEL: {
        auto it = touchIds.find(gdk_event_get_event_sequence(event));
        if (it == touchIds.end()) return GDK_EVENT_PROPAGATE;
        if (gdk_event_get_event_type(event) == GDK_TOUCH_END)
          root.touchEnded(toTree(event), it->second);
        else
          root.touchCancelled(it->second);
        touchIds.erase(it);
        click = true;
        break;
      }
      default:
        return GDK_EVENT_PROPAGATE;
    }
    if (click) this->click = ClickTiming{started};
    owner.pump();
    // A click that changed nothing on screen has no redraw to wait for.
    if (click && ui::View::changeCount() == drawnChange) this->click = ClickTiming{};
    if (click && this->click.event >= 0) this->click.requested = monotonicMilliseconds();
    return GDK_EVENT_STOP;
  }

  void draw(cairo_t* cr) {
    const double started = monotonicMilliseconds();
    // GTK hands over a context in points, already scaled for the monitor.
    const int scale = gtk_widget_get_scale_factor(area);
    ui::Screen::main().setScale(scale);
    root.layoutIfNeeded();
    drawnChange = ui::View::changeCount();
    // The keyboard's image is kept; only what changed is drawn again.
    renderer.update(root, scale);
    renderer.paint(cr);
    // Drawing may change the tree (a view that fills itself when first
    // drawn): that is drawn at the next turn.
    if (ui::View::changeCount() != drawnChange && !redrawSoon)
      redrawSoon = g_idle_add_full(G_PRIORITY_HIGH_IDLE, &Impl::onRedrawSoon, this, nullptr);
    if (click.requested >= 0 && click.drawStart < 0) {
      click.drawStart = started;
      click.drawEnd = monotonicMilliseconds();
    }
    if (!options.describeFile.empty()) describe();
  }

  static gboolean onRedrawSoon(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->redrawSoon = 0;
    self->owner.pump();
    return G_SOURCE_REMOVE;
  }

  // After every frame: the timing of a click whose redraw it showed, and a
  // new description when the tree or a button moved without a redraw (the
  // window changing its size, a button shown in the tree's place).
  static void onAfterPaint(GdkFrameClock*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->options.describeFile.empty() && self->draws > 0 && self->geometry() != self->describedGeometry)
      self->describe(false);
    ClickTiming& c = self->click;
    if (c.drawEnd < 0) return;
    const double shown = monotonicMilliseconds();
    self->timings.push_back({shown - c.event, c.requested - c.event, c.drawStart - c.requested,
                             c.drawEnd - c.drawStart, shown - c.drawEnd});
    c = ClickTiming{};
  }

  void describe(bool redrawn = true) {
    GtkNative* native = gtk_widget_get_native(area);
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    double ax = 0, ay = 0;
    gtk_widget_translate_coordinates(area, GTK_WIDGET(native), 0, 0, &ax, &ay);
    if (redrawn) ++draws;
    char head[160];
    std::snprintf(head, sizeof head, "area\t%.1f\t%.1f\t%llu\t%d\t%d\n", ax + sx, ay + sy,
                  static_cast<unsigned long long>(draws), areaWidth, areaHeight);
    describedGeometry = geometry();
    // A hidden tree shows nothing.
    writeFile(options.describeFile, head + describeControls() +
                                        (gtk_widget_get_visible(area) ? DescribeTree(root) : std::string()));
  }

  std::string describeControls() const {
    std::string out;
    GtkNative* native = gtk_widget_get_native(area);
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    for (GtkWidget* button : {showButton, rotateButton}) {
      graphene_rect_t r;
      if (!button || !gtk_widget_get_mapped(button) ||
          !gtk_widget_compute_bounds(button, GTK_WIDGET(native), &r) || r.size.width <= 0)
        continue;
      char numbers[128];
      std::snprintf(numbers, sizeof numbers, "\t%.1f\t%.1f\t%.1f\t%.1f\t", r.origin.x + sx, r.origin.y + sy,
                    r.size.width, r.size.height);
      out += "control" + std::string(numbers) + gtk_button_get_label(GTK_BUTTON(button)) + "\n";
    }
    if (textView) out += "field\t\t\t\t\t" + latinFamily() + "\n";
    return out;
  }

  // The family that the text field's font gives Latin text.
  std::string latinFamily() const {
    PangoLayout* layout = gtk_widget_create_pango_layout(textView, "Tavrini");
    std::string family;
    if (PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0); line && line->runs) {
      auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
      PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
      if (const char* name = pango_font_description_get_family(description)) family = name;
      pango_font_description_free(description);
    }
    g_object_unref(layout);
    return family;
  }

  // Where the tree and the window's buttons are, as describe() gives them.
  std::string geometry() const {
    GtkNative* native = gtk_widget_get_native(area);
    double ax = 0, ay = 0;
    gtk_widget_translate_coordinates(area, GTK_WIDGET(native), 0, 0, &ax, &ay);
    char origin[64];
    std::snprintf(origin, sizeof origin, "%.1f %.1f %d\n", ax, ay, gtk_widget_get_visible(area));
    return origin + describeControls();
  }

  // The drawing area follows the tree's size (a keyboard changes its height,
  // and its width when it turns).
  void fitArea() {
    const ui::Rect bounds = root.bounds();
    const int width = static_cast<int>(std::ceil(bounds.width()));
    const int height = static_cast<int>(std::ceil(bounds.height()));
    if (width == areaWidth && height == areaHeight) return;
    areaWidth = width;
    areaHeight = height;
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), width);
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), height);
    gtk_widget_set_size_request(area, width, height);
  }

  void setRowWidth(int width) {
    if (!row || width == rowWidth) return;
    rowWidth = width;
    gtk_widget_set_size_request(row, width, -1);
  }

  static gboolean onRotateShortcut(GtkWidget*, GVariant*, gpointer data) {
    onRotatePressed(nullptr, data);
    return TRUE;
  }

  static void onRotatePressed(GtkButton*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->owner.onRotateClicked) self->owner.onRotateClicked();
    self->owner.pump();
  }

  static void onTextChanged(GtkTextBuffer*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    writeFile(self->options.textFile, self->textField->text());
  }

  static void onShowClicked(GtkButton*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->owner.onShowTreeClicked) self->owner.onShowTreeClicked();
    self->owner.pump();
  }

  void schedule() {
    auto& runLoop = platform::RunLoop::main();
    if (timeout) {
      g_source_remove(timeout);
      timeout = 0;
    }
    auto deadline = runLoop.nextDeadline();
    if (deadline) {
      double delay = std::max(0.0, *deadline - runLoop.now());
      auto ms = static_cast<guint>(std::ceil(delay * 1000));
      timeout = g_timeout_add_full(G_PRIORITY_HIGH, ms, &Impl::onTimeout, this, nullptr);
    }
    // Animations move between their values without reporting changes: while
    // one runs, redraw every frame. Only then: a running frame clock makes
    // every other redraw wait for its next frame, up to a whole frame.
    if (ui::animationsRunning() && !ticking && area) {
      tick = gtk_widget_add_tick_callback(area, &Impl::onTick, this, nullptr);
      ticking = true;
    }
  }

  static gboolean onTimeout(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->timeout = 0;
    self->owner.pump();
    return G_SOURCE_REMOVE;
  }

  static gboolean onTick(GtkWidget* widget, GdkFrameClock*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->owner.pump();
    gtk_widget_queue_draw(widget);
    if (!ui::animationsRunning()) {
      self->ticking = false;
      self->tick = 0;
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }

  static void onDraw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
    static_cast<Impl*>(data)->draw(cr);
  }

  static gboolean onEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
    return static_cast<Impl*>(data)->handle(event);
  }

  static gboolean onClose(GtkWindow*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->loop) g_main_loop_quit(self->loop);
    return FALSE;
  }

  static gboolean onSignal(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->loop) g_main_loop_quit(self->loop);
    return G_SOURCE_CONTINUE;
  }

  static void onTextPressed(GtkGestureClick*, int, double, double, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (self->owner.onTextFieldClicked) self->owner.onTextFieldClicked();
    self->owner.pump();
  }
};

bool DesktopWindow::initialize() {
  ui::setUpFonts();
  if (!gtk_init_check()) {
    std::cerr << "no display: cannot open a window (set DISPLAY or WAYLAND_DISPLAY)\n";
    return false;
  }
  EndInOrderWhenTheDisplayGoes();
  return true;
}

DesktopWindow::DesktopWindow(ui::Window& root, DesktopWindowOptions options)
    : impl_(std::make_unique<Impl>(*this, root, std::move(options))) {
  Impl& d = *impl_;
  platform::RunLoop::main().useRealClock(true);
  const int width = static_cast<int>(std::ceil(root.bounds().width()));

  // A blinking cursor fades frame by frame, which keeps GTK's frame clock
  // running, and then every redraw of the keyboard waits for the next frame.
  g_object_set(gtk_settings_get_default(), "gtk-cursor-blink", FALSE, nullptr);
  // Text in the field at the size a phone's text field shows it, in the
  // keyboard's own family: GTK's default would give Latin letters a serif
  // face beside sans-serif Chinese.
  const std::string fieldStyle =
      "textview { font-size: 17px; font-family: \"" + ui::Font::systemFont(17).family() + "\"; }";
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, fieldStyle.c_str(), -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(css),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  d.window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(d.window), d.options.title.c_str());
  gtk_window_set_resizable(GTK_WINDOW(d.window), FALSE);
  g_signal_connect(d.window, "close-request", G_CALLBACK(&Impl::onClose), &d);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_window_set_child(GTK_WINDOW(d.window), box);

  if (d.options.textField) {
    d.textView = gtk_text_view_new();
    gtk_widget_set_name(d.textView, "text");
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(d.textView), GTK_WRAP_WORD_CHAR);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(d.textView), 8);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(d.textView), 8);
    GtkWidget* scroller = gtk_scrolled_window_new();
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(scroller), d.textView);
    gtk_widget_set_size_request(scroller, -1, 140);
    gtk_widget_set_hexpand(scroller, TRUE);
    d.row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_vexpand(d.row, TRUE);
    gtk_box_append(GTK_BOX(d.row), scroller);
    gtk_box_append(GTK_BOX(box), d.row);
    d.setRowWidth(width);
    if (!d.options.rotateLabel.empty()) {
      d.rotateButton = gtk_button_new_with_label(d.options.rotateLabel.c_str());
      gtk_widget_set_name(d.rotateButton, "rotate");
      gtk_widget_set_valign(d.rotateButton, GTK_ALIGN_START);
      gtk_widget_set_margin_start(d.rotateButton, 4);
      gtk_widget_set_margin_end(d.rotateButton, 4);
      gtk_widget_set_margin_top(d.rotateButton, 4);
      gtk_widget_set_focusable(d.rotateButton, FALSE);
      if (!d.options.rotateTooltip.empty())
        gtk_widget_set_tooltip_text(d.rotateButton, d.options.rotateTooltip.c_str());
      g_signal_connect(d.rotateButton, "clicked", G_CALLBACK(&Impl::onRotatePressed), &d);
      gtk_box_append(GTK_BOX(d.row), d.rotateButton);
      // Caught before the text field sees the keys.
      GtkEventController* shortcuts = gtk_shortcut_controller_new();
      gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
      gtk_shortcut_controller_add_shortcut(
          GTK_SHORTCUT_CONTROLLER(shortcuts),
          gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_r, GDK_CONTROL_MASK),
                           gtk_callback_action_new(&Impl::onRotateShortcut, &d, nullptr)));
      gtk_widget_add_controller(d.window, shortcuts);
    }
    GtkGesture* click = gtk_gesture_click_new();
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(click), GTK_PHASE_CAPTURE);
    g_signal_connect(click, "pressed", G_CALLBACK(&Impl::onTextPressed), &d);
    gtk_widget_add_controller(d.textView, GTK_EVENT_CONTROLLER(click));
    d.textField = std::make_unique<GtkTextField>(GTK_TEXT_VIEW(d.textView));
    if (!d.options.textFile.empty()) {
      g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(d.textView)), "changed",
                       G_CALLBACK(&Impl::onTextChanged), &d);
    }
    if (!d.options.showTreeLabel.empty()) {
      d.showButton = gtk_button_new_with_label(d.options.showTreeLabel.c_str());
      gtk_widget_set_name(d.showButton, "show");
      gtk_widget_set_focusable(d.showButton, FALSE);
      gtk_widget_set_visible(d.showButton, FALSE);
      g_signal_connect(d.showButton, "clicked", G_CALLBACK(&Impl::onShowClicked), &d);
      gtk_box_append(GTK_BOX(box), d.showButton);
    }
  }

  d.area = gtk_drawing_area_new();
  gtk_widget_set_name(d.area, "tree");
  d.fitArea();
  gtk_widget_set_vexpand(d.area, FALSE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(d.area), &Impl::onDraw, &d, nullptr);
  GtkEventController* legacy = gtk_event_controller_legacy_new();
  g_signal_connect(legacy, "event", G_CALLBACK(&Impl::onEvent), &d);
  gtk_widget_add_controller(d.area, legacy);
  gtk_box_append(GTK_BOX(box), d.area);
}

DesktopWindow::~DesktopWindow() {
  Impl& d = *impl_;
  if (d.timeout) g_source_remove(d.timeout);
  if (d.redrawSoon) g_source_remove(d.redrawSoon);
  if (d.ticking && d.area) gtk_widget_remove_tick_callback(d.area, d.tick);
  if (d.afterPaint) g_signal_handler_disconnect(d.frameClock, d.afterPaint);
  if (d.window) gtk_window_destroy(GTK_WINDOW(d.window));
  if (!d.options.timingsFile.empty()) {
    std::ofstream out(d.options.timingsFile);
    for (const ClickTimings& t : d.timings)
      out << t.total << '\t' << t.toRequest << '\t' << t.toDraw << '\t' << t.drawing << '\t' << t.toScreen
          << '\n';
    if (!out) std::cerr << "timings not written: " << d.options.timingsFile.string() << "\n";
  }
  platform::RunLoop::main().useRealClock(false);
}

int DesktopWindow::run() {
  Impl& d = *impl_;
  d.loop = g_main_loop_new(nullptr, FALSE);
  gtk_window_present(GTK_WINDOW(d.window));
  d.frameClock = gtk_widget_get_frame_clock(d.window);
  if (d.frameClock)
    d.afterPaint = g_signal_connect(d.frameClock, "after-paint", G_CALLBACK(&Impl::onAfterPaint), &d);
  if (d.textView) gtk_widget_grab_focus(d.textView);
  pump();
  // Ended from outside (a test, a terminal, a session that closes), the
  // window ends as when it is closed, and the program after it.
  const tools::TerminationSignals& signals = tools::TerminationSignals::Catch();
  const guint watch =
      signals.Descriptor() >= 0 ? g_unix_fd_add(signals.Descriptor(), G_IO_IN, &Impl::onSignal, &d) : 0;
  g_runningLoop = d.loop;
  if (!g_displayLost) g_main_loop_run(d.loop);
  g_runningLoop = nullptr;
  if (watch != 0) g_source_remove(watch);
  g_main_loop_unref(d.loop);
  d.loop = nullptr;
  // The process ends by the signal once it exits (see TerminationSignals).
  return g_displayLost ? 1 : 0;
}

void DesktopWindow::quit() {
  if (impl_->loop) g_main_loop_quit(impl_->loop);
}

TextField* DesktopWindow::textField() {
  return impl_->textField.get();
}

void DesktopWindow::setTreeVisible(bool visible) {
  // A click that hid the tree has no redraw to time.
  if (!visible) impl_->click = Impl::ClickTiming{};
  gtk_widget_set_visible(impl_->area, visible);
  // The button stands in the tree's place whenever the tree is away.
  if (impl_->showButton) gtk_widget_set_visible(impl_->showButton, !visible);
}

void DesktopWindow::setRowWidth(double width) {
  impl_->setRowWidth(static_cast<int>(std::ceil(width)));
}

bool DesktopWindow::isTreeVisible() const {
  return gtk_widget_get_visible(impl_->area);
}

void DesktopWindow::pump() {
  Impl& d = *impl_;
  auto& runLoop = platform::RunLoop::main();
  runLoop.runDue(runLoop.now());
  platform::GlobalQueue::lowPriority().runAll();
  if (onTurn) onTurn();
  d.root.layoutIfNeeded();
  d.fitArea();
  if (ui::View::changeCount() != d.drawnChange) gtk_widget_queue_draw(d.area);
  d.schedule();
}

const std::vector<ClickTimings>& DesktopWindow::clickTimings() const {
  return impl_->timings;
}

}  // namespace tavrini::window
