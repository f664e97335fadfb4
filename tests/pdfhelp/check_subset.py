#!/usr/bin/python3
"""Checks a subset font against its source with fontTools, independently of
the library: fontTools reads every table and every glyph of the subset
(components included), the directory (offsets, lengths, padding), the kept
glyphs (present and identical to the source), every other glyph empty, and
the tables copied unchanged.

usage: check_subset.py SUBSET SOURCE GLYPH_NAME...
Prints "ok" and exits 0, or prints each fault and exits 1.
"""
import io
import struct
import sys

from fontTools.ttLib import TTFont

KEPT_TABLES = {"head", "hhea", "loca", "maxp", "cvt ", "prep", "glyf", "hmtx", "fpgm", "cmap"}


def directory_faults(data):
    faults = []
    count, search_range, selector, shift = struct.unpack_from(">HHHH", data, 4)
    power = 1 << (count.bit_length() - 1)
    if (search_range, selector, shift) != (16 * power, power.bit_length() - 1, 16 * count - 16 * power):
        faults.append("offset table search fields wrong")
    expected = 12 + 16 * count
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        if offset != expected:
            faults.append("%s at %d, expected %d" % (tag, offset, expected))
        padded = (length + 3) & ~3
        if any(data[offset + length:offset + padded]):
            faults.append("%s padding not zero" % tag)
        expected = offset + padded
    if expected != len(data):
        faults.append("file is %d bytes, tables end at %d" % (len(data), expected))
    return faults


def reading_faults(path):
    """What stops a font reader: each table decompiled, each glyph's outline
    resolved through its components."""
    try:
        font = TTFont(path, lazy=False)
        glyf = font["glyf"]
        for name in font.getGlyphOrder():
            glyf[name].recalcBounds(glyf)
        font.save(io.BytesIO())
    except Exception as error:  # any failure is the reader's verdict
        return ["fontTools cannot read the subset: %s: %s" % (type(error).__name__, error)]
    return []


def main():
    subset_path, source_path, kept = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    data = open(subset_path, "rb").read()
    faults = directory_faults(data) + reading_faults(subset_path)
    if faults:
        print("\n".join(faults))
        sys.exit(1)
    subset = TTFont(subset_path)
    source = TTFont(source_path)
    present = set(subset.keys()) - {"GlyphOrder"}
    wanted = KEPT_TABLES & set(source.keys())
    if present != wanted:
        faults.append("tables %s, expected %s" % (sorted(present), sorted(wanted)))
    # Glyphs by index: the subset has no "post" table, so its names differ.
    loca, source_loca = list(subset["loca"]), list(source["loca"])
    glyf, source_glyf = subset.getTableData("glyf"), source.getTableData("glyf")
    if len(loca) != len(source_loca):
        faults.append("loca has %d entries, source %d" % (len(loca), len(source_loca)))
    order = source.getGlyphOrder()
    for index, name in enumerate(order):
        start, end = loca[index], loca[index + 1]
        source_bytes = source_glyf[source_loca[index]:source_loca[index + 1]]
        if name in kept:
            if glyf[start:start + len(source_bytes)] != source_bytes:
                faults.append("kept glyph %s differs from the source" % name)
            if end - start != (len(source_bytes) + 3) & ~3:
                faults.append("kept glyph %s is not padded to 4 bytes" % name)
        elif end != start:
            faults.append("glyph %s should be empty" % name)
    if loca[-1] != len(glyf):
        faults.append("last location %d, glyf holds %d bytes" % (loca[-1], len(glyf)))
    for tag in ("hmtx", "hhea", "maxp", "cmap"):
        if tag in wanted and subset.getTableData(tag) != source.getTableData(tag):
            faults.append("table %s changed" % tag)
    print("\n".join(faults) if faults else "ok")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
