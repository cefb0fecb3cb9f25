// The 73 operator names with their handlers. BX, DP, EI, EX, ID, MP and ri
// have none: they are recognised and dropped when content is compiled.
#include "render/content/operator_table.h"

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

namespace {

// Operator names are one to three bytes: packed into a word they index a
// small open-addressed table, filled once from the sorted table above.
constexpr int32_t kIndexSlots = 256;

// The name's bytes as a word, or 0 when it is empty or longer than three.
uint32_t packedName(const char* name) {
  uint32_t key = 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (name[i] == 0) return key;
    if (i == 3) return 0;
    key |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
  }
  return 0;
}

uint32_t slotOf(uint32_t key) { return (key * 2654435761u) >> 24; }

struct OperatorIndex {
  uint32_t keys[kIndexSlots] = {};
  int8_t index[kIndexSlots];
  OperatorIndex() {
    for (int8_t& i : index) i = -1;
    for (int32_t op = 0; op < kOperatorCount; ++op) {
      const uint32_t key = packedName(kOperatorTable[op].name);
      uint32_t slot = slotOf(key);
      while (index[slot] >= 0) slot = (slot + 1) % kIndexSlots;
      keys[slot] = key;
      index[slot] = static_cast<int8_t>(op);
    }
  }
};

}  // namespace

int32_t findOperator(const char* name) {
  if (name == nullptr) return -1;
  const uint32_t key = packedName(name);
  if (key == 0) return -1;
  static const OperatorIndex table;
  for (uint32_t slot = slotOf(key);; slot = (slot + 1) % kIndexSlots) {
    if (table.index[slot] < 0) return -1;
    if (table.keys[slot] == key) return table.index[slot];
  }
}

}  // namespace vex
