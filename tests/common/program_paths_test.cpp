// Where the files are: beside the program when its db/ folder takes files (portable), else the shipped
// database under share/korvel/ and the user's own folders (installed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "common/program_paths.h"

namespace korvel {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh folder for one test, removed after it.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / ("korvel-paths-" + std::string(info->name()) + "-" + std::to_string(getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Sets an environment variable for one test and puts the old value back.
class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvironmentScope() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// An installed tree (prefix/bin, prefix/share/korvel) and a home with its own XDG folders.
class ProgramPathsTest : public ::testing::Test {
 protected:
  ProgramPathsTest()
      : home_("HOME", (dir_ / "home").string()),
        config_("XDG_CONFIG_HOME", (dir_ / "config").string()),
        data_("XDG_DATA_HOME", (dir_ / "data").string()),
        cache_("XDG_CACHE_HOME", (dir_ / "cache").string()) {
    fs::create_directories(bin());
    fs::create_directories(share());
    std::ofstream(share() / "krv_data.db") << "shipped";
  }
  ~ProgramPathsTest() override { SetProgramFolderForTesting({}); }

  fs::path bin() const { return dir_ / "prefix" / "bin"; }
  fs::path share() const { return dir_ / "prefix" / "share" / "korvel"; }

  ScratchDir dir_;
  EnvironmentScope home_, config_, data_, cache_;
};

TEST_F(ProgramPathsTest, WritableDbFolderBesideTheProgramMeansPortable) {
  fs::create_directories(bin() / "db");
  SetProgramFolderForTesting(bin());
  EXPECT_EQ(Mode(), ProgramMode::Portable);
  // The file that tried the folder is gone again.
  EXPECT_TRUE(fs::is_empty(bin() / "db"));
  EXPECT_EQ(DatabasePath(), bin() / "db" / "krv_data.db");
  EXPECT_EQ(SettingsPath(), bin() / "db" / "krv.ini");
  EXPECT_EQ(TranslationsFolder(), bin() / "translations");
  std::string error;
  EXPECT_EQ(MaintenanceDatabasePath(&error), bin() / "db" / "krv_data.db");
  EXPECT_TRUE(PrepareSettingsFolder());
  // The user's folders are left alone.
  EXPECT_FALSE(fs::exists(dir_ / "config"));
  EXPECT_FALSE(fs::exists(dir_ / "data"));
  EXPECT_FALSE(fs::exists(dir_ / "cache"));
}

TEST_F(ProgramPathsTest, WithoutDbFolderTheProgramIsInstalled) {
  SetProgramFolderForTesting(bin());
  EXPECT_EQ(Mode(), ProgramMode::Installed);
  EXPECT_EQ(DatabasePath(), share() / "krv_data.db");
  EXPECT_EQ(SettingsPath(), dir_ / "config" / "korvel" / "krv.ini");
  EXPECT_EQ(TranslationsFolder(), share() / "translations");
  EXPECT_FALSE(fs::exists(dir_ / "config" / "korvel"));
  EXPECT_TRUE(PrepareSettingsFolder());
  EXPECT_TRUE(fs::is_directory(dir_ / "config" / "korvel"));
}

TEST_F(ProgramPathsTest, MaintenanceRebuildsAUserCopyThatIsThenRead) {
  SetProgramFolderForTesting(bin());
  const fs::path user_copy = dir_ / "data" / "korvel" / "krv_data.db";
  std::string error;
  EXPECT_EQ(MaintenanceDatabasePath(&error), user_copy);
  EXPECT_EQ(ReadAll(user_copy), "shipped");
  EXPECT_EQ(DatabasePath(), user_copy);

  // An existing copy is the user's work: it is never replaced by the shipped file again.
  std::ofstream(user_copy) << "rebuilt";
  EXPECT_EQ(MaintenanceDatabasePath(&error), user_copy);
  EXPECT_EQ(ReadAll(user_copy), "rebuilt");
  EXPECT_EQ(ReadAll(share() / "krv_data.db"), "shipped");
  EXPECT_FALSE(fs::exists(fs::path(user_copy).concat(".part")));
}

TEST_F(ProgramPathsTest, NoUserCopyWithoutAShippedDatabase) {
  fs::remove(share() / "krv_data.db");
  SetProgramFolderForTesting(bin());
  std::string error;
  EXPECT_TRUE(MaintenanceDatabasePath(&error).empty());
  EXPECT_NE(error.find("krv_data.db"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir_ / "data" / "korvel" / "krv_data.db"));
}

TEST_F(ProgramPathsTest, UnsetOrRelativeXdgFoldersFallBackToTheHomeFolder) {
  EnvironmentScope config("XDG_CONFIG_HOME", "relative/config");
  EnvironmentScope data("XDG_DATA_HOME", std::nullopt);
  SetProgramFolderForTesting(bin());
  EXPECT_EQ(SettingsPath(), dir_ / "home" / ".config" / "korvel" / "krv.ini");
  std::string error;
  EXPECT_EQ(MaintenanceDatabasePath(&error), dir_ / "home" / ".local" / "share" / "korvel" / "krv_data.db");
}

TEST_F(ProgramPathsTest, ReadOnlyDbFolderMeansInstalled) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  fs::create_directories(bin() / "db");
  fs::permissions(bin() / "db", fs::perms::owner_read | fs::perms::owner_exec);
  SetProgramFolderForTesting(bin());
  EXPECT_EQ(Mode(), ProgramMode::Installed);
  fs::permissions(bin() / "db", fs::perms::owner_all);
}

}  // namespace
}  // namespace korvel
