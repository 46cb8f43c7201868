/*
 * Reads in binary mode, so line ends and zero bytes arrive exactly as stored.
 */
#include "common/file_bytes.h"

#include <fstream>
#include <iterator>

namespace korvel {

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace korvel
