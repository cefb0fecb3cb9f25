// The drop-down button of an editable combo box drawn onto a bitmap: the
// two worked examples pixel for pixel (face, light and dark bands, the
// triangle's inner pixels), the button width kept under a scale, and no
// drawing for read-only combo boxes, list boxes and text fields.
#include <gtest/gtest.h>

#include <memory>

#include "forms/choice_button.h"
#include "forms/form_field.h"
#include "raster/bitmap_device.h"
#include "render/draw/rgba_device.h"

using namespace vex;

namespace {

constexpr Fixed26 kOne = FIXED26_ONE;

struct Canvas {
  explicit Canvas(int w, int h) : bitmap(w, h, 0xFFFFFFFFu), device(&bitmap, 1) {}
  // What the drawing did not touch (a corner far from the button).
  int untouched() { return gray(0, 0); }
  // The gray level at a pixel (-1 when its channels differ).
  int gray(int x, int y) {
    const uint8_t* p = bitmap.work.rowAt(y) + 4 * x;
    return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
  }
  InPlaceBitmapDevice bitmap;
  RgbaDevice device;
};

std::unique_ptr<FormField> comboField(int32_t flags) {
  auto f = std::make_unique<FormField>();
  f->kind = FIELD_KIND_CHOICE;
  f->flags = flags;
  return f;
}

TEST(ComboButton, FlippedPageMatrix) {
  Canvas c(400, 800);
  auto f = comboField(FIELD_FLAG_COMBO);
  const Matrix m = {kOne, 0, 0, -kOne, 0, 800 * kOne};
  drawChoiceField(f.get(), &c.device, m, {100 * kOne, 200 * kOne, 300 * kOne, 230 * kOne});
  // Face (281, 573) to (297, 597); light row 573 and column 281, dark row
  // 597 (just below the face) and column 296.
  for (int x = 281; x < 297; ++x) {
    EXPECT_EQ(c.gray(x, 573), x == 296 ? 160 : 255) << x;
    EXPECT_EQ(c.gray(x, 597), 160) << x;
    EXPECT_EQ(c.gray(x, 572), c.untouched()) << x;  // above: untouched
    EXPECT_EQ(c.gray(x, 598), c.untouched()) << x;  // below the dark band: untouched
  }
  for (int y = 574; y < 597; ++y) {
    EXPECT_EQ(c.gray(281, y), 255) << y;
    EXPECT_EQ(c.gray(296, y), 160) << y;
    EXPECT_EQ(c.gray(280, y), c.untouched()) << y;
    EXPECT_EQ(c.gray(297, y), c.untouched()) << y;
  }
  // Triangle (286, 583), (289, 587), (292, 583): pointing down on screen.
  EXPECT_EQ(c.gray(288, 583), 0);
  EXPECT_EQ(c.gray(289, 584), 0);
  EXPECT_EQ(c.gray(288, 584), 0);
  EXPECT_EQ(c.gray(286, 586), 240);
  EXPECT_EQ(c.gray(291, 586), 240);
  EXPECT_EQ(c.gray(289, 582), 240);
  EXPECT_EQ(c.gray(289, 588), 240);
  EXPECT_EQ(c.gray(284, 590), 240);
  // The device is left on the page matrix.
  ASSERT_NE(c.device.top, nullptr);
  EXPECT_EQ(c.device.top->ctm.d, -kOne);
  EXPECT_EQ(c.device.baseMatrix.f, 800 * kOne);
}

TEST(ComboButton, IdentityMatrix) {
  Canvas c(400, 300);
  auto f = comboField(FIELD_FLAG_COMBO);
  drawChoiceField(f.get(), &c.device, MATRIX_IDENTITY, {100 * kOne, 200 * kOne, 300 * kOne, 230 * kOne});
  // Face (281, 203) to (297, 227); light row 227 and column 281, dark row
  // 203 and column 296 (rows counted as the bitmap stores them).
  for (int x = 281; x < 297; ++x) {
    EXPECT_EQ(c.gray(x, 227), 255) << x;  // beyond the face, beside the dark column
    EXPECT_EQ(c.gray(x, 203), 160) << x;  // painted after the light column
  }
  for (int y = 204; y < 227; ++y) {
    EXPECT_EQ(c.gray(281, y), 255) << y;
    EXPECT_EQ(c.gray(296, y), 160) << y;
  }
  // Triangle (286, 217), (289, 213), (292, 217).
  EXPECT_EQ(c.gray(289, 215), 0);
  EXPECT_EQ(c.gray(288, 216), 0);
  EXPECT_EQ(c.gray(286, 213), 240);
  EXPECT_EQ(c.gray(289, 219), 240);
  EXPECT_EQ(c.gray(284, 210), 240);
}

TEST(ComboButton, ScaleKeepsTheWidthAndOthersDrawNothing) {
  Canvas c(700, 600);
  auto f = comboField(FIELD_FLAG_COMBO);
  const Matrix twice = {2 * kOne, 0, 0, 2 * kOne, 0, 0};
  drawChoiceField(f.get(), &c.device, twice, {100 * kOne, 200 * kOne, 300 * kOne, 230 * kOne});
  // Inset 3 becomes 6: D.x1 = 594; the button spans 578..594.
  EXPECT_EQ(c.gray(578, 430), 255);  // left light column (x0 = 578)
  EXPECT_EQ(c.gray(579, 430), 240);
  EXPECT_EQ(c.gray(592, 430), 240);
  EXPECT_EQ(c.gray(593, 430), 160);  // right dark column
  EXPECT_EQ(c.gray(594, 430), c.untouched());

  const struct {
    int16_t kind;
    int32_t flags;
  } none[] = {
      {FIELD_KIND_CHOICE, FIELD_FLAG_COMBO | FIELD_FLAG_READ_ONLY},
      {FIELD_KIND_CHOICE, 0},
      {FIELD_KIND_TEXT, FIELD_FLAG_COMBO},
  };
  for (const auto& n : none) {
    Canvas blank(400, 300);
    FormField g;
    g.kind = n.kind;
    g.flags = n.flags;
    g.draw(&blank.device, MATRIX_IDENTITY, {100 * kOne, 200 * kOne, 300 * kOne, 230 * kOne});
    for (int x = 270; x < 300; ++x) EXPECT_EQ(blank.gray(x, 215), blank.untouched()) << n.kind << " " << n.flags;
  }
}

}  // namespace
