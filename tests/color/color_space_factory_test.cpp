// createColorSpace: the case table of names and arrays, references, and
// reference cycles through every nesting space.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "color/color_space.h"
#include "color/spaces/special_spaces.h"
#include "color_test_support.h"

using namespace vex;

namespace {

// Builds colour spaces from short PDF texts and checks what comes back. makeSpace parses a text,
// passes the value to createColorSpace and owns the result; null is how a refusal shows. Texts
// with references also need a TestDoc holding the numbered objects. The function dictionary here,
// a straight line from 0 to 1 with one input and one output, serves as the tint function wherever
// a case needs a valid one.
const char* kFn = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";

// The refusals pin down the shape of each array. A bare /CalRGB, /CalGray, /Lab or /Indexed lacks
// its parameters and fails. /Separation wants a name as colorant and refuses a fifth element,
// while /DeviceN also takes strings, even an empty one, and an optional fifth element. Its
// colorants must be an array of 1 to 16 entries: sixteen build a space of 16 components, seventeen
// give null.
TEST(ColorSpaceFactory, CaseTable) {
  struct Case {
    std::string text;
    int kind;  // 0: null
    int components;
  } cases[] = {
      {"/G", CS_DEVICE_GRAY, 1},
      {"/DeviceGray", CS_DEVICE_GRAY, 1},
      {"/DefaultGray", CS_DEVICE_GRAY, 1},
      {"/RGB", CS_DEVICE_RGB, 3},
      {"/DefaultRGB", CS_DEVICE_RGB, 3},
      {"/DeviceCMYK", CS_DEVICE_CMYK, 4},
      {"/CMYK", CS_DEVICE_CMYK, 4},
      {"/Pattern", CS_PATTERN, 0},
      {"/CalRGB", 0, 0},
      {"/CalGray", 0, 0},
      {"/Lab", 0, 0},
      {"/Indexed", 0, 0},
      {"/Foo", 0, 0},
      {"12", 0, 0},
      {"(DeviceRGB)", 0, 0},
      {"[]", 0, 0},
      {"[12]", 0, 0},
      {"[/DeviceRGB /Anything]", CS_DEVICE_RGB, 3},
      {"[/G]", CS_DEVICE_GRAY, 1},
      {"[/Pattern]", CS_PATTERN, 0},
      {"[/Pattern /DeviceRGB]", CS_PATTERN, 0},
      {"[/Pattern /Foo]", 0, 0},
      {"[/Pattern /DeviceRGB /DeviceRGB]", 0, 0},
      {"[/CalGray << /Gamma 2.2 >>]", CS_CAL_GRAY, 1},
      {"[/CalGray 5]", 0, 0},
      {"[/CalRGB << >>]", CS_CAL_RGB, 3},
      {"[/CalRGB]", 0, 0},
      {"[/Lab << /WhitePoint [0.95 1 1.09] >>]", CS_LAB, 3},
      {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", CS_INDEXED, 1},
      {"[/I /DeviceGray 3 (abcd)]", CS_INDEXED, 1},
      {"[/Indexed /DeviceRGB 1]", 0, 0},
      {"[/Indexed /Foo 1 <00>]", 0, 0},
      {std::string("[/Separation /Spot /DeviceGray ") + kFn + "]", CS_SEPARATION, 1},
      {std::string("[/Separation (Spot) /DeviceGray ") + kFn + "]", 0, 0},
      {std::string("[/Separation /Spot /DeviceGray ") + kFn + " 1]", 0, 0},
      {"[/Separation /Spot /DeviceGray << /FunctionType 1 >>]", 0, 0},
      {std::string("[/DeviceN [/A /B] /DeviceRGB ") + kFn + "]", CS_DEVICE_N, 2},
      {std::string("[/DeviceN [/A (B)] /DeviceRGB ") + kFn + " << >>]", CS_DEVICE_N, 2},
      {std::string("[/DeviceN [() /B] /DeviceRGB ") + kFn + "]", CS_DEVICE_N, 2},
      {"[/DeviceN [/A /B] /DeviceRGB]", 0, 0},
      {std::string("[/DeviceN /A /DeviceRGB ") + kFn + "]", 0, 0},
      {std::string("[/DeviceN [] /DeviceRGB ") + kFn + "]", 0, 0},
      {std::string("[/DeviceN [/a /b /c /d /e /f /g /h /i /j /k /l /m /n /o /p] /DeviceGray ") + kFn + "]",
       CS_DEVICE_N, 16},
      {std::string("[/DeviceN [/a /b /c /d /e /f /g /h /i /j /k /l /m /n /o /p /q] /DeviceGray ") + kFn + "]", 0,
       0},
      {"[/Foo << >>]", 0, 0},
  };
  for (const Case& c : cases) {
    auto s = makeSpace(c.text);
    if (c.kind == 0) {
      EXPECT_EQ(s, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.text;
    EXPECT_EQ(s->kind, c.kind) << c.text;
    EXPECT_EQ(s->componentCount, c.components) << c.text;
    // The unique_ptr deletes what it holds, so the factory must hand out a new object even for /G
    // or /RGB, not a shared one.
    EXPECT_NE(s.get(), sharedDeviceGray());
    EXPECT_NE(s.get(), sharedDeviceRgb());
  }
}

// A pattern space answers the family questions for its underlying space, and without one it
// belongs to no family. The spot flag is 0 for the colorant /All and for a device space, 1 for an
// ordinary colorant name.
TEST(ColorSpaceFactory, PatternUnderlyingAndSpotFlag) {
  auto p = makeSpace("[/Pattern /DeviceRGB]");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isRgbFamily());
  auto plain = makeSpace("[/Pattern]");
  EXPECT_FALSE(plain->isRgbFamily() || plain->isGrayFamily() || plain->isCmykFamily() || plain->isLab());
  auto all = makeSpace(std::string("[/Separation /All /DeviceGray ") + kFn + "]");
  auto spot = makeSpace(std::string("[/Separation /Spot /DeviceGray ") + kFn + "]");
  EXPECT_EQ(all->spotFlag, 0);
  EXPECT_EQ(spot->spotFlag, 1);
  EXPECT_EQ(makeSpace("/DeviceRGB")->spotFlag, 0);
}

TEST(ColorSpaceFactory, ReferencesAreResolved) {
  // References stand in nested places too: the base and lookup string of object 1, the colorant
  // name and function of object 4.
  TestDoc t({{1, "[/Indexed 2 0 R 1 3 0 R]"},
             {2, "/DeviceRGB"},
             {3, "<FF0000 00FF00>"},
             {4, "[/Separation 5 0 R /DeviceGray 6 0 R]"},
             {5, "/Spot"},
             {6, "<< /FunctionType 2 /Domain [0 1] /N 1 >>"}});
  auto s = makeSpace("1 0 R", t.doc());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kind, CS_INDEXED);
  uint8_t bgra[4];
  ColorValue c;
  // Index 1 reads the second entry, 00FF00: blue 0, green 255, red 0.
  c.c[0] = 1;
  s->toBgra(c, bgra);
  EXPECT_EQ(bgra[0], 0);
  EXPECT_EQ(bgra[1], 255);
  EXPECT_EQ(bgra[2], 0);
  auto sep = makeSpace("4 0 R", t.doc());
  ASSERT_NE(sep, nullptr);
  EXPECT_EQ(sep->kind, CS_SEPARATION);
  // Without a document a reference leads nowhere.
  EXPECT_EQ(makeSpace("1 0 R"), nullptr);
}

// A null inside makes the whole space null. Objects 6, 7, 8 and 9 form one loop, entered from
// three different places. In object 3 the failed Alternate fails the space even though /N 3 is
// given. Object 10 has no cycle: its nine nested patterns go deeper than the factory follows.
TEST(ColorSpaceFactory, ReferenceCyclesEndInNull) {
  const std::string fn = kFn;
  TestDoc t({
      {1, "[/Indexed 1 0 R 1 <00>]"},                           // base is itself
      {2, "[/Pattern 2 0 R]"},                                  // underlying is itself
      {3, "[/ICCBased 4 0 R]"},                                 // Alternate leads back
      {4, streamBody("/N 3 /Alternate 3 0 R", "icc")},          //
      {5, "[/Separation /S 5 0 R " + fn + "]"},                 // alternate is itself
      {6, "[/DeviceN [/A] 7 0 R " + fn + "]"},                  // a longer loop
      {7, "[/Indexed 8 0 R 0 <00>]"},                           //
      {8, "[/ICCBased 9 0 R]"},                                 //
      {9, streamBody("/N 1 /Alternate 6 0 R", "icc")},          //
      {10, "[/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern /G]]]]]]]]]"},
      {11, "[/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern [/Pattern /G]]]]]]]"},
  });
  for (int n : {1, 2, 3, 5, 6, 7, 8, 10}) EXPECT_EQ(makeSpace(std::to_string(n) + " 0 R", t.doc()), nullptr) << n;
  // Seven levels deep is still built.
  EXPECT_NE(makeSpace("11 0 R", t.doc()), nullptr);
}

TEST(ColorSpaceFactory, SharedObjects) {
  EXPECT_EQ(sharedDeviceGray()->kind, CS_DEVICE_GRAY);
  EXPECT_EQ(sharedDeviceRgb()->kind, CS_DEVICE_RGB);
  EXPECT_EQ(sharedPattern()->kind, CS_PATTERN);
  EXPECT_EQ(static_cast<PatternSpace*>(sharedPattern())->underlying, nullptr);
  // This holds while no CMYK table is loaded, which is state shared by the whole process.
  EXPECT_EQ(currentDeviceCmyk()->kind, CS_DEVICE_CMYK);
}

// Separation and DeviceN start with four components at 255, even with a single colorant.
// DeviceCMYK starts as black through K alone.
TEST(ColorSpaceFactory, InitialColours) {
  struct Case {
    std::string text;
    int want[4];
  } cases[] = {
      {std::string("[/Separation /S /DeviceCMYK ") + kFn + "]", {255, 255, 255, 255}},
      {std::string("[/DeviceN [/A] /DeviceCMYK ") + kFn + "]", {255, 255, 255, 255}},
      {"/DeviceCMYK", {0, 0, 0, 255}},
      {"/DeviceRGB", {0, 0, 0, 0}},
      {"[/Indexed /DeviceCMYK 0 <00000000>]", {0, 0, 0, 0}},
      {"[/Lab << >>]", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    auto s = makeSpace(c.text);
    ASSERT_NE(s, nullptr) << c.text;
    ColorValue v;
    // The 77 shows what initialColour writes: the first four components are replaced even in a
    // one-component space, and the fifth keeps its value.
    for (int& x : v.c) x = 77;
    s->initialColour(&v);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.c[i], c.want[i]) << c.text << " " << i;
    EXPECT_EQ(v.c[4], 77);
  }
}

}  // namespace
