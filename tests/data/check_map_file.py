#!/usr/bin/env python3
"""Checks a map file against its format's rules and prints one line per point:
longitude, latitude, name and the other values, separated by tabs.

GeoJSON by RFC 7946: UTF-8 without a byte-order mark (section 11), one
FeatureCollection (3.3) of Features (3.2) that each have a geometry and a
properties member, Point coordinates [longitude, latitude] as numbers in WGS 84
ranges (3.1.1, 4), no "crs" member (4). KML by OGC KML 2.2: the kml element in
its namespace, placemarks whose elements come in the schema's order and whose
coordinates are "longitude,latitude", and data fields with ASCII names."""
import json
import re
import sys
import xml.etree.ElementTree as ET

KML = "{http://www.opengis.net/kml/2.2}"
# The schema's order of a Placemark's children that the export writes.
PLACEMARK_ORDER = ["name", "description", "ExtendedData", "Point"]


def fail(why):
    print("invalid: " + why)
    sys.exit(1)


def position(lon, lat):
    if not (-180 <= lon <= 180 and -90 <= lat <= 90):
        fail("position out of range: %r, %r" % (lon, lat))


def no_crs(value):
    if isinstance(value, dict):
        if "crs" in value:
            fail("a crs member")
        for v in value.values():
            no_crs(v)
    elif isinstance(value, list):
        for v in value:
            no_crs(v)


def check_geojson(data):
    if data.startswith(b"\xef\xbb\xbf"):
        fail("a byte-order mark")
    def refuse(constant):
        fail("not a JSON number: " + constant)
    doc = json.loads(data.decode("utf-8"), parse_constant=refuse)
    no_crs(doc)
    if not isinstance(doc, dict) or doc.get("type") != "FeatureCollection":
        fail("not a FeatureCollection")
    if not isinstance(doc.get("features"), list):
        fail("features is not an array")
    for f in doc["features"]:
        if not isinstance(f, dict) or f.get("type") != "Feature":
            fail("a member of features is not a Feature")
        if "geometry" not in f or "properties" not in f:
            fail("a Feature without geometry or properties")
        g, props = f["geometry"], f["properties"]
        if not isinstance(props, dict):
            fail("properties is not an object")
        if not isinstance(g, dict) or g.get("type") != "Point":
            fail("geometry is not a Point")
        c = g.get("coordinates")
        if not isinstance(c, list) or len(c) not in (2, 3) or \
                not all(isinstance(n, (int, float)) and not isinstance(n, bool) for n in c):
            fail("coordinates are not a position")
        position(c[0], c[1])
        values = list(props.values())
        print("\t".join(["%r" % c[0], "%r" % c[1], values[0]] + values[1:]))


def data_name(d):
    """GDAL's LIBKML driver keeps only ASCII field names: the Japanese goes in displayName."""
    name = d.get("name") or ""
    if not re.fullmatch(r"[a-z][a-z_]*", name):
        fail("data name not ASCII: %r" % name)
    if [child.tag[len(KML):] for child in d] != ["displayName", "value"]:
        fail("data %s without displayName then value" % name)
    if not (d.find(KML + "displayName").text or "").strip():
        fail("data %s with an empty displayName" % name)


def check_kml(data):
    root = ET.fromstring(data)
    if root.tag != KML + "kml":
        fail("root is " + root.tag)
    docs = root.findall(KML + "Document")
    if len(docs) != 1:
        fail("not one Document")
    for p in docs[0].findall(KML + "Placemark"):
        tags = [child.tag[len(KML):] for child in p]
        if tags != PLACEMARK_ORDER:
            fail("placemark children " + ",".join(tags))
        coords = p.find(KML + "Point/" + KML + "coordinates").text.strip()
        parts = coords.split(",")
        if len(parts) not in (2, 3) or " " in coords:
            fail("coordinates " + coords)
        lon, lat = float(parts[0]), float(parts[1])
        position(lon, lat)
        for d in p.find(KML + "ExtendedData"):
            data_name(d)
        values = [d.find(KML + "value").text or "" for d in p.find(KML + "ExtendedData")]
        print("\t".join([parts[0], parts[1], p.find(KML + "name").text or ""] + values))


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    path = sys.argv[1]
    data = open(path, "rb").read()
    if path.endswith(".geojson"):
        check_geojson(data)
    else:
        check_kml(data)


main()
