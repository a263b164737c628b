// Font names, the fontconfig set-up and text measuring with Pango.
#include "platform/ui/Font.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/ui/TextLayout.h"

namespace tavrini::ui {

namespace {

// Maps font names onto one family and a weight, and builds the Pango layouts that text is measured
// with. Every layout comes from one shared context, made on first use, which first runs setUpFonts
// so fontconfig reads its file before Pango loads any font, and which fixes 72 dpi, gray
// antialiasing without hinting, a language and unrounded glyph positions. makeLayout turns a Font,
// a width and a TextStyle into a layout; sizeOfText, lineHeight and missingGlyphs each build one
// and read its logical extents or its unknown-glyph count. The file also tells the sanitizer's
// leak checker to ignore fontconfig's caches.
constexpr const char* kFamily = "Noto Sans CJK SC";

bool endsWith(std::string_view s, std::string_view suffix) {
  // A suffix longer than the string never matches.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

PangoContext* sharedContext() {
  // Built once by a thread-safe static initializer and never freed, so every layout is made with
  // the same settings.
  static PangoContext* context = [] {
    setUpFonts();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(c, 72);
    pango_cairo_context_set_font_options(c, detail::fontOptions());
    pango_context_set_language(c, pango_language_from_string("zh-cn"));
    // Unrounded glyph positions: widths then scale with the font size, which
    // fitting a label's font to its width relies on.
    pango_context_set_round_glyph_positions(c, FALSE);
    return c;
  }();
  return context;
}

}  // namespace

void setUpFonts() {
  static std::once_flag once;
  // call_once makes the environment change once, even with concurrent first callers.
  std::call_once(once, [] {
    std::string file;
    // The environment variable wins; the build-time default applies only when the variable is
    // unset or empty.
    if (const char* own = std::getenv("TAVRINI_FONTCONFIG_FILE")) file = own;
#ifdef TAVRINI_DEFAULT_FONTCONFIG_FILE
    if (file.empty()) file = TAVRINI_DEFAULT_FONTCONFIG_FILE;
#endif
    std::error_code error;
    // A path that does not exist or cannot be checked leaves FONTCONFIG_FILE as it was; the
    // error_code overload keeps exists from throwing, and the last argument replaces any value
    // already set.
    if (!file.empty() && std::filesystem::exists(file, error)) setenv("FONTCONFIG_FILE", file.c_str(), 1);
  });
}

Font::Font(std::string family, int weight, double pointSize)
    : family_(std::move(family)), weight_(weight), pointSize_(pointSize) {}

Font Font::named(const std::string& name, double pointSize) {
  // The weight comes only from the name's suffix and the family never changes: "Foo-Thin" gives
  // Light (300), "Foo-Heavy" Bold (700), a name without a known suffix Regular.
  int weight = Regular;
  if (endsWith(name, "-Light") || endsWith(name, "-Thin") || endsWith(name, "-UltraLight")) {
    weight = Light;
  } else if (endsWith(name, "-Medium")) {
    weight = Medium;
  } else if (endsWith(name, "-Bold") || endsWith(name, "-Heavy")) {
    weight = Bold;
  }
  return Font(kFamily, weight, pointSize);
}

Font Font::systemFont(double pointSize) {
  return Font(kFamily, Regular, pointSize);
}
Font Font::boldSystemFont(double pointSize) {
  return Font(kFamily, Bold, pointSize);
}

double Font::lineHeight() const {
  // The sample holds a capital and a descender, and its logical height is that of one whole line.
  return sizeOfText("Ag").height;
}

Size Font::sizeOfText(const std::string& text) const {
  // Width 0 sets no wrapping width, so only newlines break lines.
  auto layout = detail::makeLayout(text, *this, 0, TextStyle{TextAlignment::Left, LineBreakMode::Clip, 0});
  return detail::layoutSize(layout.get());
}

Size Font::sizeOfText(const std::string& text, double width) const {
  // A positive width wraps at words; width 0 wraps nothing, as with the one-line overload.
  auto layout =
      detail::makeLayout(text, *this, width, TextStyle{TextAlignment::Left, LineBreakMode::WordWrap, 0});
  return detail::layoutSize(layout.get());
}

int Font::missingGlyphs(const std::string& text) const {
  auto layout = detail::makeLayout(text, *this, 0, TextStyle{TextAlignment::Left, LineBreakMode::Clip, 0});
  return pango_layout_get_unknown_glyphs_count(layout.get());
}

namespace detail {

const cairo_font_options_t* fontOptions() {
  // With hinting and hinted metrics off, glyph advances stay unrounded, in line with the unrounded
  // positions set on the context.
  static cairo_font_options_t* options = [] {
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    return o;
  }();
  return options;
}

LayoutPtr makeLayout(const std::string& text, const Font& font, double width, const TextStyle& style) {
  LayoutPtr layout(pango_layout_new(sharedContext()));
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family().c_str());
  pango_font_description_set_weight(description, static_cast<PangoWeight>(font.weight()));
  // The size is in device units times PANGO_SCALE, so a 17-point font is 17 × 1024 units.
  pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), description);
  pango_font_description_free(description);
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));

  // A zero or negative width leaves the layout unbounded.
  if (width > 0) pango_layout_set_width(layout.get(), static_cast<int>(width * PANGO_SCALE));
  switch (style.alignment) {
    case TextAlignment::Center:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
      break;
    case TextAlignment::Right:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
      break;
    case TextAlignment::Justified:
      // Justified keeps Pango's default left alignment and spreads full lines.
      pango_layout_set_justify(layout.get(), TRUE);
      break;
    default:
      break;
  }
  bool truncates = style.lineBreak == LineBreakMode::TruncateHead ||
                   style.lineBreak == LineBreakMode::TruncateTail ||
                   style.lineBreak == LineBreakMode::TruncateMiddle;
  // Every mode other than CharWrap breaks at words, falling back to characters for a word too long
  // for the line.
  pango_layout_set_wrap(layout.get(),
                        style.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  // Ellipsizing needs a width; without one the truncating modes just lay out unbounded.
  if (width > 0 && truncates) {
    PangoEllipsizeMode mode = style.lineBreak == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                              : style.lineBreak == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                 : PANGO_ELLIPSIZE_END;
    pango_layout_set_ellipsize(layout.get(), mode);
    // A negative height counts lines: Pango ellipsizes the last one allowed.
    pango_layout_set_height(layout.get(), style.lines > 0 ? -style.lines : -1000);
  }
  // This runs after the truncation set-up, so Clip, or one line that does not truncate, ends with
  // no width even when one was given, while a one-line truncating style keeps its width so Pango
  // can ellipsize.
  if (width > 0 && (style.lineBreak == LineBreakMode::Clip || (style.lines == 1 && !truncates))) {
    // One line, or no breaking at all: lay out unbounded and let the clip cut it.
    pango_layout_set_width(layout.get(), -1);
  }
  return layout;
}

Size layoutSize(PangoLayout* layout) {
  PangoRectangle logical;
  // Logical extents cover the font's full line height, not just the inked pixels; dividing by
  // PANGO_SCALE turns Pango units back into points.
  pango_layout_get_extents(layout, nullptr, &logical);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

}  // namespace detail
}  // namespace tavrini::ui

// Fontconfig keeps its configuration and font caches for the life of the
// process and frees them only on FcFini, which cannot run while Pango's font
// map still holds fonts. The leak checker of the sanitizer build is told so
// here, where the font machinery is used.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
