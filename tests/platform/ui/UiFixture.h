// Shared set-up of the view-layer tests: a fresh run loop at time 0, an empty
// bundle folder in the test's temporary folder, and a helper that writes
// small PNG images into it.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "tests/support/TestSupport.h"

namespace tavrini::ui::test {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::GlobalQueue::lowPriority().clear();
    Image::setBundleFolder(bundle.path());
  }
  void TearDown() override {
    platform::RunLoop::main().reset();
    platform::GlobalQueue::lowPriority().clear();
    Image::clearCache();
  }

  // Writes a `width` x `height` pixel PNG of one colour into the bundle.
  void writeImage(const std::string& name, int width, int height, const Color& color) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, bundle.file(name).c_str());
    cairo_surface_destroy(surface);
  }

  tavrini::test::TempDir bundle;
};

// Colours compare within one step of 8 bits.
inline bool near(const Color& a, const Color& b, double tolerance = 1.5 / 255) {
  return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
         std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

}  // namespace tavrini::ui::test
