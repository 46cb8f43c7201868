#include <gtest/gtest.h>

#include "common/build_settings.h"
#include "common/program_paths.h"

namespace korvel {
namespace {

TEST(SettingsTest, SiteRootValidation) {
  EXPECT_FALSE(ValidateSiteRoot("http://127.0.0.1:8931/"));
  EXPECT_FALSE(ValidateSiteRoot("https://example.invalid/"));
  EXPECT_TRUE(ValidateSiteRoot("http://127.0.0.1:8931"));
  EXPECT_TRUE(ValidateSiteRoot("ftp://host/"));
  EXPECT_TRUE(ValidateSiteRoot("127.0.0.1/"));
  EXPECT_TRUE(ValidateSiteRoot("http:///"));
}

TEST(SettingsTest, EnvironmentOverridesAndCommandLineWins) {
  setenv("KORVEL_SITE_ROOT", "http://localhost:1/", 1);
  setenv("KORVEL_PAUSE_MS", "7", 1);
  EXPECT_EQ(SiteRoot(), "http://localhost:1/");
  EXPECT_EQ(PauseMs(), 7);
  SetPauseMs(0);
  EXPECT_EQ(PauseMs(), 0);
  unsetenv("KORVEL_SITE_ROOT");
  unsetenv("KORVEL_PAUSE_MS");
}

TEST(SettingsTest, FilesLiveUnderTheProgramFolder) {
  // Never the working directory: the folder of the test executable itself.
  EXPECT_EQ(DatabasePath(), ProgramFolder() / "db" / "krv_data.db");
  EXPECT_EQ(SettingsPath().filename(), "krv.ini");
  EXPECT_EQ(ProgramFolder(), std::filesystem::absolute(KORVEL_BIN_DIR));  // Wine puts a drive in front
}

}  // namespace
}  // namespace korvel
