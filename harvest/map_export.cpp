#include "harvest/map_export.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/xml_text.h"
#include "harvest/result_file.h"
#include "harvest/result_file_reader.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

constexpr size_t kName = 0;
constexpr size_t kLatitude = 9;
constexpr size_t kLongitude = 10;

// A decimal as JSON writes a number (-?(0|[1-9][0-9]*)(.[0-9]+)?), so the
// page's text goes into both formats unchanged, every digit kept.
bool IsPlainDecimal(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t digits = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  if (i == digits || (s[digits] == '0' && i - digits > 1)) return false;
  if (i < s.size() && s[i] == '.') {
    const size_t fraction = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == fraction) return false;
  }
  return i == s.size();
}

// Latitude and longitude a map can place. A page without a position may say
// 0 for both: that is no place in Japan, and no position.
bool HasPosition(const ResultRow& row) {
  const std::string& lat = row[kLatitude];
  const std::string& lon = row[kLongitude];
  if (!IsPlainDecimal(lat) || !IsPlainDecimal(lon)) return false;
  const double la = std::strtod(lat.c_str(), nullptr), lo = std::strtod(lon.c_str(), nullptr);
  if (la < -90 || la > 90 || lo < -180 || lo > 180) return false;
  return la != 0 || lo != 0;
}

// A JSON string (RFC 8259): quote, backslash and control characters escaped,
// UTF-8 as it is.
std::string JsonString(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Writes one format; rows arrive as UTF-8 values with a position.
class MapWriter {
 public:
  virtual ~MapWriter() = default;
  virtual std::string Begin(const std::string& title) = 0;
  virtual std::string Point(const ResultRow& row) = 0;
  virtual std::string End() = 0;
};

// The KML data fields' names, column by column: ASCII, since GIS readers such as
// GDAL's LIBKML driver turn other characters into underscores and then drop the
// names that collide. The Japanese column name is the field's displayName.
const std::array<const char*, 13> kKmlFieldNames = {
    "name",      "kana",      "kinds",    "postal_code", "address", "phone",   "station",
    "distance",  "elevation", "latitude", "longitude",   "mapcode", "page_url"};
static_assert(std::tuple_size_v<ResultRow> == kKmlFieldNames.size());

// OGC KML 2.2, each element in the order its schema gives: a Placemark's
// name, description, ExtendedData, then its Point.
class KmlWriter : public MapWriter {
 public:
  std::string Begin(const std::string& title) override {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Document>\n"
           "<name>" + XmlText(title) + "</name>\n";
  }
  std::string Point(const ResultRow& row) override {
    const auto& names = ResultFile::ColumnNames();
    std::string description, data;
    for (size_t c = 0; c < row.size(); ++c) {
      if (c == kName) continue;
      // Google My Maps and Earth show the data as a table of their own.
      data += "<Data name=\"" + std::string(kKmlFieldNames[c]) + "\"><displayName>" + XmlText(names[c]) +
              "</displayName><value>" + XmlText(row[c]) + "</value></Data>\n";
      if (row[c].empty()) continue;
      if (!description.empty()) description += '\n';
      description += names[c] + ": " + row[c];
    }
    return "<Placemark>\n<name>" + XmlText(row[kName]) + "</name>\n<description>" + XmlText(description) +
           "</description>\n<ExtendedData>\n" + data + "</ExtendedData>\n<Point><coordinates>" + row[kLongitude] + "," +
           row[kLatitude] + "</coordinates></Point>\n</Placemark>\n";
  }
  std::string End() override { return "</Document>\n</kml>\n"; }
};

// RFC 7946: a FeatureCollection of Point features, [longitude, latitude] in
// WGS 84 (which the format implies, so no "crs"), every value a property.
class GeoJsonWriter : public MapWriter {
 public:
  std::string Begin(const std::string&) override { return "{\"type\":\"FeatureCollection\",\"features\":["; }
  std::string Point(const ResultRow& row) override {
    const auto& names = ResultFile::ColumnNames();
    std::string properties;
    for (size_t c = 0; c < row.size(); ++c)
      properties += (c == 0 ? "" : ",") + JsonString(names[c]) + ":" + JsonString(row[c]);
    std::string feature = first_ ? "\n" : ",\n";
    first_ = false;
    return feature + "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[" + row[kLongitude] +
           "," + row[kLatitude] + "]},\"properties\":{" + properties + "}}";
  }
  std::string End() override { return "\n]}\n"; }

 private:
  bool first_ = true;
};

}  // namespace

std::optional<MapFormat> MapFormatFor(const std::filesystem::path& path) {
  std::string extension = platform::PathToUtf8(path.extension());
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == ".kml") return MapFormat::Kml;
  if (extension == ".geojson") return MapFormat::GeoJson;
  return std::nullopt;
}

std::filesystem::path MapPathFor(const std::filesystem::path& csv_path, MapFormat format) {
  std::filesystem::path path = csv_path;
  return path.replace_extension(format == MapFormat::Kml ? ".kml" : ".geojson");
}

std::optional<MapExportError> ExportMap(const std::filesystem::path& csv_path, const std::filesystem::path& map_path,
                                        MapFormat format, MapExportCounts* counts,
                                        const std::function<void(const UnplacedRow&)>& on_unplaced) {
  *counts = MapExportCounts{};
  const auto map_error = [&map_path](const std::string& why, std::error_code code) {
    return MapExportError{MapExportError::Side::MapFile, "cannot write " + platform::PathToUtf8(map_path) + why,
                          {platform::FileFailureKind::Write, map_path, code}};
  };
  const auto result_error = [&csv_path](const std::string& text) {
    return MapExportError{MapExportError::Side::ResultFile, text, {platform::FileFailureKind::Read, csv_path, {}}};
  };
  ResultFileReader reader;
  if (auto error = reader.Open(csv_path)) return result_error(*error);

  std::filesystem::path partial = map_path;
  partial += ".partial";
  // The system's reason, as the stream leaves it in errno.
  const auto system_reason = [] { return errno ? ": " + std::generic_category().message(errno) : std::string(); };
  const auto system_error = [] { return errno ? std::error_code(errno, std::generic_category()) : std::error_code(); };
  errno = 0;
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  if (!out) return map_error(system_reason(), system_error());
  KmlWriter kml;
  GeoJsonWriter geojson;
  MapWriter& writer = format == MapFormat::Kml ? static_cast<MapWriter&>(kml) : geojson;
  out << writer.Begin(platform::PathToUtf8(csv_path.stem()));
  for (ResultRow row; reader.Next(row);) {
    row = RowAsUtf8(std::move(row), reader.encoding());
    if (!HasPosition(row)) {
      ++counts->unplaced;
      if (on_unplaced) on_unplaced({reader.line(), row[kName]});
      continue;
    }
    out << writer.Point(row);
    ++counts->placed;
  }
  out << writer.End();
  errno = 0;
  out.close();
  std::error_code ec;
  std::optional<MapExportError> error;
  if (reader.error()) {
    error = result_error(*reader.error());
  } else if (!out) {
    error = map_error(system_reason(), system_error());
  } else {
    std::filesystem::rename(partial, map_path, ec);
    if (ec) error = map_error(": " + ec.message(), ec);
  }
  if (error) std::filesystem::remove(partial, ec);
  return error;
}

}  // namespace korvel
