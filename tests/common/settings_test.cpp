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

// What the window and the command line both check at start: a value in the
// environment that cannot be used is refused by name, never replaced.
TEST(SettingsTest, AnUnusableEnvironmentValueIsRefusedByName) {
  const std::pair<const char*, const char*> bad[] = {
      {"KORVEL_PAUSE_MS", "fast"}, {"KORVEL_PAUSE_MS", "-5"}, {"KORVEL_SITE_ROOT", "127.0.0.1:8931/"}};
  for (const auto& [name, value] : bad) {
    setenv(name, value, 1);
    const auto error = CheckSettings();
    ASSERT_TRUE(error) << name << "=" << value;
    EXPECT_NE(error->find(name), std::string::npos) << *error;
    unsetenv(name);
  }
  setenv("KORVEL_PAUSE_MS", "0", 1);
  EXPECT_FALSE(CheckSettings());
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
