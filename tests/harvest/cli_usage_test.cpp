// korvel-cli's usage errors: each names what is wrong on standard error, in
// words a person reads, and writes nothing to standard output.
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "common/build_settings.h"
#include "harvest_test_support.h"
#include "local_site.h"

namespace korvel {
namespace {

using testing::CommandResult;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

class CliUsageTest : public ::testing::Test {
 protected:
  // Runs korvel-cli with the settings of the environment given and no others.
  CommandResult Run(const std::string& environment, const std::string& args) {
    return RunCommand("env -u KORVEL_SITE_ROOT -u KORVEL_PAUSE_MS " + environment + " '" + std::string(KORVEL_BIN_DIR) +
                      "/korvel-cli' " + args + " 2>'" + (dir_ / "err.txt").string() + "'");
  }
  std::string Errors() { return ReadBytes(dir_ / "err.txt"); }

  ScratchDir dir_;
};

struct UsageCase {
  std::string environment;
  std::string args;
  std::string message;  // a part of standard error
};

TEST_F(CliUsageTest, EveryUsageErrorExitsWith2AndSaysWhatIsWrong) {
  // A harvest that would be valid, against a port nobody listens on.
  const std::string out = "--out '" + (dir_ / "out.csv").string() + "'";
  const std::string site = " --site http://127.0.0.1:" + std::to_string(testing::UnusedPort()) + "/";
  const std::string harvest = "harvest " + out + site;
  const UsageCase cases[] = {
      {"", "bogus", "unknown command \"bogus\""},
      {"", "list bogus --db x.db", "unknown command \"bogus\""},
      {"", harvest + " --prefs 13 --city 千代田区 --kind ramen", "--city goes with --pref N"},
      {"", harvest + " --pref 0 --city 千代田区 --kind ramen", "there is no prefecture 0"},
      {"", harvest + " --prefs 13 48 --kind ramen", "there is no prefecture 48"},
      {"", harvest + " --pref 13 --kind ramen", "--pref needs at least one --city"},
      {"", harvest + " --kind ramen", "give --prefs P..., --pref P --city NAME... or --city-code CODE..."},
      {"", harvest + " --city-code 13101,99999 --kind ramen", "no municipality with code \"99999\""},
      {"", harvest + " --prefs 13", "--kind"},
      {"", "harvest --out '' --prefs 13 --kind ramen" + site, "--out: give a file name"},
      {"", "harvest --prefs 13 --kind ramen" + site, "--out"},
      {"", harvest + " --prefs 13 --kind ramen --page-cap 0", "--page-cap: 0 is too small: give a whole number of pages, 1 or more"},
      {"", harvest + " --prefs 13 --kind ramen --pause -1", "--pause: -1 is too small"},
      {"", harvest + " --prefs 13 --kind ramen --pause 1e3", "\"1e3\" is not a whole number of milliseconds"},
      {"", harvest + " --prefs 13 --kind ramen --pause 99999999999", "too large: at most 2147483647"},
      {"", "counts --prefs 13 --kind ramen --pause -1" + site, "--pause: -1 is too small"},
      {"", "refresh categories --pause -1" + site, "--pause: -1 is too small"},
      {"KORVEL_PAUSE_MS=fast", harvest + " --prefs 13 --kind ramen", "KORVEL_PAUSE_MS=\"fast\" in the environment"},
      {"KORVEL_PAUSE_MS=-5", "counts --prefs 13 --kind ramen" + site, "KORVEL_PAUSE_MS=\"-5\""},
      {"KORVEL_SITE_ROOT=ftp://host/", "harvest " + out + " --prefs 13 --kind ramen",
       "KORVEL_SITE_ROOT in the environment: The site root \"ftp://host/\""},
      // A root with credentials or characters no address holds: a usage error
      // before any request, never a failed page, and the password never repeated.
      {"", "harvest " + out + " --prefs 13 --kind ramen --site http://user:secret@127.0.0.1:1/",
       "--site: The site root \"http://127.0.0.1:1/\" holds a user name or password"},
      {"KORVEL_SITE_ROOT=http://user:secret@127.0.0.1:1/", "harvest " + out + " --prefs 13 --kind ramen",
       "KORVEL_SITE_ROOT in the environment: The site root \"http://127.0.0.1:1/\" holds a user name or password"},
      {"KORVEL_SITE_ROOT=http://user:secret@127.0.0.1:1/", "counts --prefs 13 --kind ramen",
       "holds a user name or password"},
      {"KORVEL_SITE_ROOT=http://user:secret@127.0.0.1:1/", "refresh categories", "holds a user name or password"},
      {"", "harvest " + out + " --prefs 13 --kind ramen --site 'http://127.0.0.1:1/a b/'", "holds a space"},
      {"", "detail spot/1/ --out x.csv --site 'http://127.0.0.1:1/ä/'", "holds a character outside ASCII"},
      {"KORVEL_SITE_ROOT=http://user:secret@127.0.0.1:1/", "detail spot/1/ --out x.csv", "holds a user name or password"},
  };
  for (const UsageCase& c : cases) {
    const CommandResult r = Run(c.environment, c.args);
    const std::string errors = Errors();
    EXPECT_EQ(r.exit_code, 2) << c.args << "\n" << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.args << "\n" << errors;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(errors.find("secret"), std::string::npos) << c.args << "\n" << errors;
    // Bounds are said as a person reads them, never as the limits of a type.
    EXPECT_FALSE(std::regex_search(errors, std::regex("[0-9]{20}"))) << c.args << "\n" << errors;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.csv"));
}

TEST_F(CliUsageTest, HelpShowsTheDefaultsAndEveryExitCode) {
  const CommandResult r = Run("", "harvest --help");
  EXPECT_EQ(r.exit_code, 0);
  for (const std::string& part : {"default " + std::to_string(DefaultPauseMs()), "default " + DefaultSiteRoot(),
                                  std::string("default 100"), std::string("korvel-cli list prefectures")})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 ", "\n  4 ", "\n  5 ", "\n  130 "})
    EXPECT_NE(r.out.find(code), std::string::npos) << code << "\n" << r.out;
}

}  // namespace
}  // namespace korvel
