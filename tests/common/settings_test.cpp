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

// A root the program could not use as it stands, or that would carry a secret
// into every row: refused with what is wrong, never repeating the password.
TEST(SettingsTest, SiteRootsWithCredentialsOrCharactersNoAddressHoldsAreRefused) {
  const std::pair<std::string, std::string> refused[] = {
      {"http://user:secret@127.0.0.1:8931/", "\"http://127.0.0.1:8931/\" holds a user name or password"},
      {"https://secret@example.invalid/", "\"https://example.invalid/\" holds a user name or password"},
      {"http://a:b@c:secret@host/dir/", "\"http://host/dir/\" holds a user name or password"},
      {"http://127.0.0.1:8931/a b/", "holds a space"},
      {"http://host/\t/", "holds a control character"},
      {"http://ホスト/", "holds a character outside ASCII"},
      {"http://host/<x>/", "holds \"<\""},
      {"http://host/?q=/", "a root has no query or fragment"},
      {"http://host/#/", "a root has no query or fragment"},
  };
  for (const auto& [root, message] : refused) {
    const auto error = ValidateSiteRoot(root);
    ASSERT_TRUE(error) << root;
    EXPECT_NE(error->find(message), std::string::npos) << *error;
    EXPECT_EQ(error->find("secret"), std::string::npos) << *error;
  }
  // An "@" in the path is no user name; percent-encoded characters are fine.
  EXPECT_FALSE(ValidateSiteRoot("http://host/@team/"));
  EXPECT_FALSE(ValidateSiteRoot("http://host/a%20b/"));
  EXPECT_FALSE(ValidateSiteRoot("http://[::1]:8931/"));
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
