#!/usr/bin/env python3
"""Reads back a workbook's first sheet with nothing but zipfile and the sheet
XML, and prints what a test checks, one tab-separated line each: the cell values by row, the cell
types, formulas, the autofilter, the frozen pane, bold cells and column widths."""
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}


def text_of(si):
    return "".join(t.text or "" for t in si.iter("{%s}t" % NS["m"]))


def column_index(ref):
    letters = re.match(r"[A-Z]+", ref).group(0)
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n - 1


def main(path):
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
        shared = []
        if "xl/sharedStrings.xml" in names:
            shared = [text_of(si) for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", NS)]
        styles = ET.fromstring(z.read("xl/styles.xml"))
        book = ET.fromstring(z.read("xl/workbook.xml"))

    fonts = styles.find("m:fonts", NS).findall("m:font", NS)
    xfs = styles.find("m:cellXfs", NS).findall("m:xf", NS)
    numfmts = {int(f.get("numFmtId")): f.get("formatCode") for f in styles.iter("{%s}numFmt" % NS["m"])}

    rows, types, formulas, bold, formats = [], set(), 0, [], set()
    for row in sheet.find("m:sheetData", NS).findall("m:row", NS):
        values = []
        for c in row.findall("m:c", NS):
            while len(values) < column_index(c.get("r")):
                values.append(None)
            t = c.get("t", "n")
            if c.find("m:v", NS) is not None or c.find("m:is", NS) is not None:
                types.add(t)  # of cells with a value; an empty value is a blank cell
            if c.find("m:f", NS) is not None:
                formulas += 1
            v = c.find("m:v", NS)
            if t == "s":
                values.append(shared[int(v.text)])
            elif t == "inlineStr":
                values.append(text_of(c.find("m:is", NS)))
            else:
                values.append(v.text if v is not None else None)
            xf = xfs[int(c.get("s", "0"))]
            font = fonts[int(xf.get("fontId", "0"))]
            if font.find("m:b", NS) is not None:
                bold.append(c.get("r"))
            formats.add(numfmts.get(int(xf.get("numFmtId", "0")), xf.get("numFmtId", "0")))
        rows.append(values)

    pane = sheet.find("m:sheetViews/m:sheetView/m:pane", NS)
    autofilter = sheet.find("m:autoFilter", NS)
    print("sheet\t" + "\t".join(s.get("name") for s in book.iter("{%s}sheet" % NS["m"])))
    print("types\t" + " ".join(sorted(types)))
    print("formulas\t%d" % formulas)
    print("formats\t" + " ".join(sorted(formats)))
    print("bold\t" + " ".join(bold))
    print("autofilter\t" + (autofilter.get("ref") if autofilter is not None else ""))
    print("pane\t" + (" ".join("%s=%s" % kv for kv in sorted(pane.attrib.items())) if pane is not None else ""))
    print("widths\t" + " ".join("%g" % float(c.get("width")) for c in sheet.iter("{%s}col" % NS["m"])))
    for values in rows:
        print("row\t" + "\t".join("" if v is None else v for v in values))


if __name__ == "__main__":
    main(sys.argv[1])
