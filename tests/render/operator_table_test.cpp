/*
 * Checks the content operator table and its lookup by name. The first test fixes the sort order,
 * chosen indices and which entries lack a handler; the second looks up each name in the table,
 * then near misses, for which findOperator must return -1.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/content/operator_table.h"

using namespace vex;

TEST(OperatorTable, SortedWithFixedIndices) {
  // Strictly less also rules out duplicate names.
  for (int32_t i = 1; i < kOperatorCount; ++i)
    EXPECT_LT(strcmp(kOperatorTable[i - 1].name, kOperatorTable[i].name), 0) << i;
  EXPECT_EQ(findOperator("BDC"), 4);
  EXPECT_EQ(findOperator("BMC"), 6);
  EXPECT_EQ(findOperator("EMC"), 13);
  EXPECT_EQ(findOperator("\""), 0);
  EXPECT_EQ(findOperator("y"), 72);
  EXPECT_EQ(findOperator("Tj"), 35);
  EXPECT_EQ(findOperator("gs"), 54);
  EXPECT_EQ(findOperator("re"), 63);
  EXPECT_EQ(findOperator("foo"), -1);
  int32_t without = 0;
  for (const char* n : {"BX", "DP", "EI", "EX", "ID", "MP", "ri"}) {
    const int32_t i = findOperator(n);
    ASSERT_GE(i, 0) << n;
    EXPECT_EQ(kOperatorTable[i].handler, nullptr) << n;
  }
  // The seven names above have no handler, so a total of seven proves that every other entry has
  // one.
  for (int32_t i = 0; i < kOperatorCount; ++i) without += kOperatorTable[i].handler == nullptr;
  EXPECT_EQ(without, 7);
  EXPECT_EQ(kOperatorTable[findOperator("BDC")].handler, kOperatorTable[findOperator("BMC")].handler);
  EXPECT_EQ(kOperatorTable[findOperator("F")].handler, kOperatorTable[findOperator("f")].handler);
}

// Every name finds its own entry; names one byte longer or shorter, empty or
// longer than any operator find nothing.
TEST(OperatorTable, EveryNameAndNoNearMiss) {
  for (int32_t i = 0; i < kOperatorCount; ++i) {
    const std::string name = kOperatorTable[i].name;
    EXPECT_EQ(findOperator(name.c_str()), i) << name;
    EXPECT_EQ(findOperator((name + "x").c_str()), -1) << name;
    // A shortened name may be an operator itself, as gs cut to g, so a hit passes if the entry
    // found bears exactly that name.
    if (name.size() > 1 && findOperator(name.substr(0, name.size() - 1).c_str()) >= 0)
      EXPECT_EQ(kOperatorTable[findOperator(name.substr(0, name.size() - 1).c_str())].name,
                name.substr(0, name.size() - 1));
  }
  for (const char* n : {"", "Tjxx", "scnx", "BDCEMC", "T", "E", "\x01", "\xff\xff\xff"}) EXPECT_EQ(findOperator(n), -1) << n;
}
