// The 73 operator names with their handlers. BX, DP, EI, EX, ID, MP and ri
// have none: they are recognised and dropped when content is compiled.
#include "render/content/operator_table.h"

#include <cstring>

#include "render/replay/operator_handlers.h"

namespace vex {

const OperatorEntry kOperatorTable[kOperatorCount] = {
    {"\"", opDoubleQuote},  // 0
    {"'", opQuote},
    {"B", opFillStroke},
    {"B*", opFillStrokeEvenOdd},
    {"BDC", opMarkedContent},
    {"BI", opInlineImage},  // 5
    {"BMC", opMarkedContent},
    {"BT", opBeginText},
    {"BX", nullptr},
    {"CS", opStrokeColorSpace},
    {"DP", nullptr},  // 10
    {"Do", opXObject},
    {"EI", nullptr},
    {"EMC", opEndMarkedContent},
    {"ET", opEndText},
    {"EX", nullptr},  // 15
    {"F", opFill},
    {"G", opStrokeGray},
    {"ID", nullptr},
    {"J", opLineCap},
    {"K", opStrokeCmyk},  // 20
    {"M", opMiterLimit},
    {"MP", nullptr},
    {"Q", opRestore},
    {"RG", opStrokeRgb},
    {"S", opStroke},  // 25
    {"SC", opStrokeColor},
    {"SCN", opStrokeColorN},
    {"T*", opNextLine},
    {"TD", opMoveTextSetLeading},
    {"TJ", opShowTextArray},  // 30
    {"TL", opLeading},
    {"Tc", opCharSpacing},
    {"Td", opMoveText},
    {"Tf", opFont},
    {"Tj", opShowText},  // 35
    {"Tm", opTextMatrix},
    {"Tr", opRenderMode},
    {"Ts", opRise},
    {"Tw", opWordSpacing},
    {"Tz", opHorizontalScale},  // 40
    {"W", opClip},
    {"W*", opClipEvenOdd},
    {"b", opCloseFillStroke},
    {"b*", opCloseFillStrokeEvenOdd},
    {"c", opCurveTo},  // 45
    {"cm", opConcat},
    {"cs", opFillColorSpace},
    {"d", opDash},
    {"d0", opGlyphWidth},
    {"d1", opGlyphWidth},  // 50
    {"f", opFill},
    {"f*", opFillEvenOdd},
    {"g", opFillGray},
    {"gs", opExtGState},
    {"h", opClosePath},  // 55
    {"i", opFlatness},
    {"j", opLineJoin},
    {"k", opFillCmyk},
    {"l", opLineTo},
    {"m", opMoveTo},  // 60
    {"n", opEndPath},
    {"q", opSave},
    {"re", opRectangle},
    {"rg", opFillRgb},
    {"ri", nullptr},  // 65
    {"s", opCloseStroke},
    {"sc", opFillColor},
    {"scn", opFillColorN},
    {"sh", opShade},
    {"v", opCurveToV},  // 70
    {"w", opLineWidth},
    {"y", opCurveToY},
};

int32_t findOperator(const char* name) {
  if (name == nullptr) return -1;
  int32_t lo = 0, hi = kOperatorCount - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const int c = strcmp(name, kOperatorTable[mid].name);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

}  // namespace vex
