#include "cli/database_messages.h"

#include "platform/path_text.h"
#include "refdb/refdb.h"

namespace korvel::cli {

std::string DatabaseProblem(const DbError& error, const std::filesystem::path& path) {
  const std::string file = platform::PathToUtf8(error.file().empty() ? path : error.file());
  if (error.locked())
    return "the reference database " + file + " is locked by another program (" + error.reason() +
           "); try again once it has finished";
  return "the reference database " + file + " cannot be read (damaged, cut short or not Korvel's): " + error.reason();
}

}  // namespace korvel::cli
