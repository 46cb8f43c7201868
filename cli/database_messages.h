// What a command says when the reference database cannot be used: the file,
// and whether it is locked by another program or cannot be read at all. Never
// the statement: a person cannot act on it.
#pragma once

#include <filesystem>
#include <string>

namespace korvel {
class DbError;
}

namespace korvel::cli {

// UTF-8; path names the file when the error does not.
std::string DatabaseProblem(const DbError& error, const std::filesystem::path& path);

}  // namespace korvel::cli
