// A result file as a map: KML for Google Earth and Google My Maps, GeoJSON
// for QGIS and web maps. One point per row that has a position, UTF-8.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_failure.h"

namespace korvel {

enum class MapFormat {
  Kml,      // OGC KML 2.2: a placemark per row, the name as its title, the rest as description and data
  GeoJson,  // RFC 7946: a FeatureCollection of points, every value a property
};

// The format a file name asks for by its extension (.kml, .geojson), if any.
std::optional<MapFormat> MapFormatFor(const std::filesystem::path& path);

// NAME.csv -> NAME.kml (or .geojson), in the same folder.
std::filesystem::path MapPathFor(const std::filesystem::path& csv_path, MapFormat format);

// A row that is not on the map: no latitude and longitude a map can place.
struct UnplacedRow {
  std::size_t line = 0;  // of the result file (its header is line 1)
  std::string name;      // UTF-8
};

struct MapExportCounts {
  std::size_t placed = 0;
  std::size_t unplaced = 0;
};

struct MapExportError {
  enum class Side { ResultFile, MapFile } side;  // which file it is about
  std::string text;            // an English diagnostic naming the file (UTF-8)
  platform::FileFailure file;  // the file it is about: Read (the result file) or Write (the map), the system's error
};

// Reads the result file csv_path row by row and writes map_path in format,
// beside it first and renamed onto it at the end, so a failure leaves no half
// file. Each row without a position is counted and handed to on_unplaced.
std::optional<MapExportError> ExportMap(const std::filesystem::path& csv_path, const std::filesystem::path& map_path,
                                        MapFormat format, MapExportCounts* counts,
                                        const std::function<void(const UnplacedRow&)>& on_unplaced = {});

}  // namespace korvel
