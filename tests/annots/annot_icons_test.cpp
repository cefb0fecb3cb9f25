// The built-in note and attachment icons: every stream parses and keeps its
// outlines inside its box (read back from the parsed operators, not from the
// text), and the bitmap drawing puts black outlines and the yellow fill
// inside the mapped square and nothing outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annots/annot_icons.h"
#include "raster/bitmap_device.h"
#include "raster/raster32.h"
#include "render/content/compiled_content.h"
#include "render/content/content_parser.h"
#include "render/content/operator_table.h"

namespace vex {
namespace {

struct IconCase {
  std::string name;
  const char* stream;
  double width, height;
  bool attachment;
  int32_t index;
};

std::vector<IconCase> allIcons() {
  std::vector<IconCase> out;
  for (int32_t i = 0; i < TEXT_ICON_COUNT; ++i) out.push_back({textIconNames[i], textIconStreams[i], 20, 20, false, i});
  for (int32_t i = 0; i < ATTACHMENT_ICON_COUNT; ++i)
    out.push_back({attachmentIconNames[i], attachmentIconStreams[i], double(attachmentIconWidth[i]),
                   double(attachmentIconHeight[i]), true, i});
  return out;
}

double number(const PdfObject* o) {
  if (o == nullptr) return 0;
  if (o->kind == KIND_INT) return o->intValue;
  if (o->kind == KIND_REAL) return static_cast<double>(o->real) / 67108864.0;
  return 0;
}

// The extent of every path point (control points included), each widened by
// half the line width in force, under the stream's own cm and q/Q.
struct Extent {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  int paths = 0;
};

bool measure(const char* stream, Extent* e) {
  CompiledContent content;
  const int32_t parsed =
      parseContentText(reinterpret_cast<const uint8_t*>(stream), int64_t(std::strlen(stream)), &content, nullptr);
  if (parsed != 0) {
    freeCompiledContent(&content);
    return false;
  }
  struct State {
    double m[6] = {1, 0, 0, 1, 0, 0};
    double width = 1;
  };
  std::vector<State> stack(1);
  auto add = [&](double x, double y) {
    const State& s = stack.back();
    const double dx = s.m[0] * x + s.m[2] * y + s.m[4], dy = s.m[1] * x + s.m[3] * y + s.m[5];
    const double h = s.width / 2;
    e->x0 = std::min(e->x0, dx - h);
    e->y0 = std::min(e->y0, dy - h);
    e->x1 = std::max(e->x1, dx + h);
    e->y1 = std::max(e->y1, dy + h);
  };
  for (const OperatorChunk* c = content.firstOperators; c != nullptr; c = c->next) {
    for (int32_t i = 0; i < c->count; ++i) {
      const OperatorToken* t = &c->tokens[i];
      const std::string op = kOperatorTable[t->op].name;
      OperandWalk w(t);
      std::vector<double> v;
      for (int32_t k = 1; k <= w.count(); ++k) v.push_back(number(w.operand(k)));
      State& s = stack.back();
      if (op == "q") {
        stack.push_back(s);
      } else if (op == "Q") {
        if (stack.size() > 1) stack.pop_back();
      } else if (op == "w" && v.size() == 1) {
        s.width = v[0];
      } else if (op == "cm" && v.size() == 6) {
        const double* a = v.data();
        const double n[6] = {a[0] * s.m[0] + a[1] * s.m[2], a[0] * s.m[1] + a[1] * s.m[3],
                             a[2] * s.m[0] + a[3] * s.m[2], a[2] * s.m[1] + a[3] * s.m[3],
                             a[4] * s.m[0] + a[5] * s.m[2] + s.m[4], a[4] * s.m[1] + a[5] * s.m[3] + s.m[5]};
        std::copy(n, n + 6, s.m);
      } else if (op == "m" || op == "l" || op == "c" || op == "v" || op == "y") {
        for (size_t k = 0; k + 1 < v.size(); k += 2) add(v[k], v[k + 1]);
        ++e->paths;
      } else if (op == "re" && v.size() == 4) {
        add(v[0], v[1]);
        add(v[0] + v[2], v[1] + v[3]);
        ++e->paths;
      }
    }
  }
  freeCompiledContent(&content);
  return true;
}

TEST(AnnotIcons, EveryIconParsesAndStaysInsideItsBox) {
  for (const IconCase& icon : allIcons()) {
    SCOPED_TRACE(icon.name);
    Extent e;
    ASSERT_TRUE(measure(icon.stream, &e));
    EXPECT_GT(e.paths, 0);
    // Insert and RightPointer are the two streams generated appearances have
    // always carried: their points lie in the box, their outlines may touch
    // its edge by a fraction of the line width.
    const bool kept = !icon.attachment && (icon.name == "Insert" || icon.name == "RightPointer");
    const double slack = kept ? 0.3 : 0;
    EXPECT_GE(e.x0, -slack);
    EXPECT_GE(e.y0, -slack);
    EXPECT_LE(e.x1, icon.width + slack);
    EXPECT_LE(e.y1, icon.height + slack);
    // The prologue: black outlines of width 0.58 to 0.61, miter limit 4.
    const std::string s = icon.stream;
    EXPECT_EQ(s.rfind("0 G ", 0), 0u);
    EXPECT_NE(s.find(" 4 M "), std::string::npos);
    const size_t w = s.find(" w ");
    ASSERT_NE(w, std::string::npos);
    const double width = std::atof(s.substr(s.rfind(' ', w - 1) + 1).c_str());
    EXPECT_GE(width, 0.58);
    EXPECT_LE(width, 0.61);
  }
}

// Pixels of a white target after one icon drawn through the matrix, bytes
// B, G, R, A.
struct Picture {
  static constexpr int32_t kSize = 120;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kSize) * kSize * 4, 0xFF);

  void draw(bool attachment, int32_t index, const Matrix& m) {
    Raster32View view(pixels.data(), kSize, kSize, kSize * 4);
    BitmapDeviceBase device(&view);
    if (attachment)
      drawAttachmentIcon(index, m, &device);
    else
      drawTextIcon(index, m, &device);
    device.flush();
  }
  const uint8_t* at(int32_t x, int32_t y) const { return &pixels[(size_t(y) * kSize + x) * 4]; }
};

Fixed26 fx(double v) { return static_cast<Fixed26>(v * 67108864.0); }

// Five times the icon box, flipped, with its lower-left corner at (10, 110).
const Matrix kPickerMatrix = {fx(5), 0, 0, fx(-5), fx(10), fx(110)};

TEST(AnnotIcons, DrawnIconsAreBlackOutlinesOverYellowInsideTheirSquare) {
  for (const IconCase& icon : allIcons()) {
    SCOPED_TRACE(icon.name);
    Picture p;
    p.draw(icon.attachment, icon.index, kPickerMatrix);
    const int32_t x0 = 10, x1 = 10 + int32_t(icon.width * 5), y0 = 110 - int32_t(icon.height * 5), y1 = 110;
    int black = 0, yellow = 0, outside = 0;
    for (int32_t y = 0; y < Picture::kSize; ++y) {
      for (int32_t x = 0; x < Picture::kSize; ++x) {
        const uint8_t* px = p.at(x, y);
        const bool white = px[0] == 255 && px[1] == 255 && px[2] == 255;
        const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
        if (!inside) {
          outside += !white;
          continue;
        }
        if (px[0] < 60 && px[1] < 60 && px[2] < 60) ++black;
        if (px[0] < 60 && px[1] > 200 && px[2] > 200) ++yellow;
      }
    }
    EXPECT_GT(black, 40);
    EXPECT_GT(yellow, 100);
    const bool kept = !icon.attachment && (icon.name == "Insert" || icon.name == "RightPointer");
    if (!kept) {
      EXPECT_EQ(outside, 0);
    }
  }
}

TEST(AnnotIcons, OutOfRangeIndicesDrawTheFirstIconAndNoTargetDrawsNothing) {
  const struct {
    bool attachment;
    int32_t index;
  } cases[] = {{false, TEXT_ICON_COUNT}, {false, -1}, {false, 1000}, {true, ATTACHMENT_ICON_COUNT}, {true, -7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.attachment) + " " + std::to_string(c.index));
    Picture first, other;
    first.draw(c.attachment, 0, kPickerMatrix);
    other.draw(c.attachment, c.index, kPickerMatrix);
    EXPECT_TRUE(first.pixels == other.pixels);
  }
  // Two different icons do draw differently.
  Picture note, key;
  note.draw(false, 0, kPickerMatrix);
  key.draw(false, 2, kPickerMatrix);
  EXPECT_FALSE(note.pixels == key.pixels);
  drawTextIcon(0, kPickerMatrix, nullptr);
  drawAttachmentIcon(0, kPickerMatrix, nullptr);
}

}  // namespace
}  // namespace vex
