// The CMYK table setting of the global registry: documents' copies hold a
// use of the table only when it was loaded as they were made, and give back
// only what they took.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "color/color_space.h"
#include "color/spaces/cmyk_table.h"
#include "fonts/registry/global_resources.h"

namespace vex {
namespace {

const std::string kTable = std::string(VEX_RESOURCE_DIR) + "/cmyk_table.bin";

// What a closing document does with its copy.
void closeCopy(GlobalResourcesBase* copy) {
  copy->destroy();
  delete copy;
}

TEST(CmykTableSetting, CopiesTakeAndGiveBackTheirOwnUses) {
  GlobalResources global;
  GlobalResourcesBase* early = global.makeCopy();  // opened before the setting
  EXPECT_FALSE(cmykTableLoaded());
  ASSERT_EQ(global.setCmykTableFile(kTable.c_str()), 1);
  EXPECT_EQ(currentDeviceCmyk()->kind, CS_DEVICE_CMYK_TABLE);
  GlobalResourcesBase* late = global.makeCopy();
  EXPECT_EQ(cmykTableUses(), 2);
  // The early document closes: the setting's use is not its to give back.
  closeCopy(early);
  EXPECT_EQ(cmykTableUses(), 2);
  closeCopy(late);
  EXPECT_EQ(cmykTableUses(), 1);
  EXPECT_TRUE(cmykTableLoaded());
  // A second setting call adds a use and reads nothing.
  EXPECT_EQ(global.setCmykTableFile("/no/such/file"), 1);
  EXPECT_EQ(cmykTableUses(), 2);
  global.destroy();
  EXPECT_FALSE(cmykTableLoaded());
  EXPECT_EQ(currentDeviceCmyk()->kind, CS_DEVICE_CMYK);
  EXPECT_EQ(global.setCmykTableFile("/no/such/file"), 0);
  EXPECT_EQ(global.setCmykTableFile(nullptr), 0);
}

}  // namespace
}  // namespace vex
