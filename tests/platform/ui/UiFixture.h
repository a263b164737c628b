// Shared set-up of the view-layer tests: a fresh run loop at time 0, an empty
// bundle folder in the test's temporary folder, and a helper that writes
// small PNG images into it; and a pixel-for-pixel comparison of two renders.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Render.h"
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

// Pixels where the two images differ; -1 when their sizes differ.
inline int differingPixels(const RenderedImage& a, const RenderedImage& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
  const int strideA = cairo_image_surface_get_stride(a.surface());
  const int strideB = cairo_image_surface_get_stride(b.surface());
  const unsigned char* pa = cairo_image_surface_get_data(a.surface());
  const unsigned char* pb = cairo_image_surface_get_data(b.surface());
  int differing = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      differing += std::memcmp(pa + y * strideA + x * 4, pb + y * strideB + x * 4, 4) != 0;
  return differing;
}

}  // namespace tavrini::ui::test
