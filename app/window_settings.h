// What the window keeps between sessions in krv.ini: the selections (section
// Config), the run options and the connection (section Options), the folder
// last used and the file of a run that was interrupted.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/connection_settings.h"
#include "harvest/run_options.h"

namespace korvel::app {

// The longest wait for a site that stopped answering the options offer: a day.
inline constexpr int kMaxWaitForSiteMinutes = 1440;

struct WindowSettings {
  int prefecture = 0;             // Area: index of the prefecture box
  std::string area_marks;         // SelArea: "1"/"0" per row of the area list
  std::string kind_marks;         // Category: "1"/"0" per node of the tree
  // The same selections by code (SelAreaCodes, CategoryCodes): read in
  // preference to the marks, so a rebuilt table does not shift them.
  std::optional<std::vector<std::string>> area_codes;  // prefecture numbers or municipality codes
  std::optional<std::vector<std::string>> kind_codes;  // category codes of checked nodes
  // SelCityCodes: the ticked municipalities of every prefecture, which a run
  // from a prefecture's list covers (SelAreaCodes holds the list shown only).
  std::optional<std::vector<std::string>> city_codes;
  RunOptions options;
  SavedConnection connection;     // SiteRoot and Proxy, which the command line reads too
  std::string last_folder;        // LastFolder (UTF-8): where the file dialogs open
  std::string interrupted_run;    // InterruptedRun (UTF-8): result file of a run that can go on

  // Nothing when the file is missing.
  static std::optional<WindowSettings> Load(const std::filesystem::path& path);
  // Keeps every other line of the file; false when it cannot be written.
  bool Save(const std::filesystem::path& path) const;
};

}  // namespace korvel::app
