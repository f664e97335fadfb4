#!/usr/bin/python3
"""Builds the test fonts no Debian package offers, with fontTools.

usage: make_fixture_fonts.py OUTPUT_DIR

Fonts in OUTPUT_DIR/fonts, which fontconfig finds through OUTPUT_DIR/fonts.conf:
  Scrivel Symbol Test     (3,0) symbol cmap: 0xF041 A, 0xF042 B, 0xF020 space, 0xF01F ctl
  Scrivel Forbidden Test  fsType 2 (restricted license: no embedding)
  Scrivel Composite Test  short loca with 8 glyphs (9 entries, so 2 bytes of padding);
                          B -> twice (composite of acuted + acute), C -> acuted (base + acute),
                          A, E, F simple glyphs, U+0104 (byte A5 in Windows-1250) -> base
  Scrivel Broken Test     like the composite font, with a cmap range offset past its table
  Scrivel Self Reference Test, Scrivel Component Loop Test, Scrivel Glyph Count Test,
  Scrivel Cmap Offset Test
                          like the composite font, with "acuted" using itself; with "acuted"
                          using "twice" (which uses "acuted"); with maxp counting 65535 glyphs;
                          with the first cmap record's subtable past the table
  Scrivel Thirty-One Letters Test
                          a simple font whose family name is 31 characters long
Malformed fonts, read by path only (in OUTPUT_DIR/malformed):
  cmap_past_end.ttf, loca_past_glyf.ttf, component_past_end.ttf, truncated.ttf, directory_past_end.ttf
"""
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4


def box(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def composite(glyph_set, *parts):
    pen = TTGlyphPen(glyph_set)
    for name, dx, dy in parts:
        pen.addComponent(name, (1, 0, 0, 1, dx, dy))
    return pen.glyph()


def build(path, family, glyphs, cmap, fs_type=0, symbol=False):
    order = list(glyphs)
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap if not symbol else {})
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({name: (600, 50) for name in order})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200, fsType=fs_type)
    fb.setupPost()
    if symbol:
        table = cmap_format_4(4)
        table.platformID, table.platEncID, table.language = 3, 0, 0
        table.cmap = dict(cmap)
        fb.font["cmap"].tables = [table]
    fb.save(path)


def table_offsets(data):
    count, = struct.unpack_from(">H", data, 4)
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag.decode()] = (offset, length, 12 + 16 * i)
    return tables


def patched(source, target, patch):
    data = bytearray(open(source, "rb").read())
    patch(data, table_offsets(data))
    open(target, "wb").write(data)


def main():
    root = sys.argv[1]
    out = os.path.join(root, "fonts")
    bad = os.path.join(root, "malformed")
    os.makedirs(out, exist_ok=True)
    os.makedirs(bad, exist_ok=True)

    build(os.path.join(out, "symbol.ttf"), "Scrivel Symbol Test",
          {".notdef": box(0, 0, 500, 700), "space": box(0, 0, 0, 0), "A": box(0, 0, 400, 700),
           "B": box(0, 0, 300, 500), "ctl": box(0, 0, 100, 100)},
          {0xF041: "A", 0xF042: "B", 0xF020: "space", 0xF01F: "ctl"}, symbol=True)
    build(os.path.join(out, "forbidden.ttf"), "Scrivel Forbidden Test",
          {".notdef": box(0, 0, 500, 700), "A": box(0, 0, 400, 700)}, {0x41: "A"}, fs_type=2)
    composite_path = os.path.join(out, "composite.ttf")
    parts = {".notdef": box(0, 0, 500, 700), "base": box(0, 0, 400, 600), "acute": box(100, 650, 300, 800)}
    parts["acuted"] = composite(parts, ("base", 0, 0), ("acute", 0, 0))
    parts["twice"] = composite(parts, ("acuted", 0, 0), ("acute", 0, 100))
    parts.update({"A": box(0, 0, 410, 700), "E": box(0, 0, 420, 700), "F": box(0, 0, 430, 700)})
    build(composite_path, "Scrivel Composite Test", parts,
          {0x41: "A", 0x42: "twice", 0x43: "acuted", 0x45: "E", 0x104: "base"})

    # A segment whose range offset points far past the glyph index array.
    def cmap_past_end(data, tables):
        offset, _, _ = tables["cmap"]
        records, = struct.unpack_from(">H", data, offset + 2)
        for r in range(records):
            platform, encoding, sub = struct.unpack_from(">HHI", data, offset + 4 + 8 * r)
            if platform == 3:
                start = offset + sub
                seg_x2, = struct.unpack_from(">H", data, start + 6)
                range_offsets = start + 16 + 3 * seg_x2
                struct.pack_into(">H", data, range_offsets, 0x7FF0)

    def loca_past_glyf(data, tables):
        # The end of glyph "E" (index 6, mapped from "E") moves past glyf.
        offset, _, _ = tables["loca"]
        struct.pack_into(">H", data, offset + 2 * 7, 0xFFF0)

    def component_past_end(data, tables):
        # glyph "twice" (index 4) starts with a composite header; its first
        # component index moves past the last glyph.
        loca, _, _ = tables["loca"]
        glyf, _, _ = tables["glyf"]
        start, = struct.unpack_from(">H", data, loca + 4 * 2)
        struct.pack_into(">H", data, glyf + start * 2 + 10 + 2, 999)

    def glyph_at(data, tables, index):
        loca, _, _ = tables["loca"]
        glyf, _, _ = tables["glyf"]
        start, = struct.unpack_from(">H", data, loca + 2 * index)
        return glyf + start * 2

    acuted, twice = 3, 4

    def self_reference(data, tables):
        # acuted's first component (base) becomes acuted itself
        struct.pack_into(">H", data, glyph_at(data, tables, acuted) + 10 + 2, acuted)

    def component_loop(data, tables):
        # twice uses acuted; acuted's first component becomes twice
        struct.pack_into(">H", data, glyph_at(data, tables, acuted) + 10 + 2, twice)

    def glyph_count(data, tables):
        offset, _, _ = tables["maxp"]
        struct.pack_into(">H", data, offset + 4, 65535)

    def cmap_offset(data, tables):
        # the first record (Unicode platform, not read for the character map)
        offset, _, _ = tables["cmap"]
        struct.pack_into(">I", data, offset + 4 + 4, 0xFFFF0000)

    def directory_past_end(data, tables):
        _, _, entry = tables["glyf"]
        struct.pack_into(">I", data, entry + 12, 0x7FFFFFF0)

    patched(composite_path, os.path.join(bad, "cmap_past_end.ttf"), cmap_past_end)

    # Faults behind a face name, for the exported entry: the composite font
    # under another family name, patched.
    def installed_fault(family, name, patch):
        source = os.path.join(bad, "source_" + name)
        build(source, family, parts, {0x41: "A", 0x42: "twice", 0x43: "acuted", 0x45: "E", 0x104: "base"})
        patched(source, os.path.join(out, name), patch)
        os.remove(source)

    installed_fault("Scrivel Broken Test", "broken.ttf", cmap_past_end)
    installed_fault("Scrivel Self Reference Test", "self_reference.ttf", self_reference)
    installed_fault("Scrivel Component Loop Test", "component_loop.ttf", component_loop)
    installed_fault("Scrivel Glyph Count Test", "glyph_count.ttf", glyph_count)
    installed_fault("Scrivel Cmap Offset Test", "cmap_offset.ttf", cmap_offset)
    build(os.path.join(out, "thirty_one.ttf"), "Scrivel Thirty-One Letters Test",
          {".notdef": box(0, 0, 500, 700), "A": box(0, 0, 400, 700)}, {0x41: "A"})
    patched(composite_path, os.path.join(bad, "loca_past_glyf.ttf"), loca_past_glyf)
    patched(composite_path, os.path.join(bad, "component_past_end.ttf"), component_past_end)
    patched(composite_path, os.path.join(bad, "directory_past_end.ttf"), directory_past_end)
    whole = open(composite_path, "rb").read()
    open(os.path.join(bad, "truncated.ttf"), "wb").write(whole[:40])

    with open(os.path.join(root, "fonts.conf"), "w") as conf:
        conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                   '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                   '  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n'
                   % (out, os.path.join(root, "cache")))


if __name__ == "__main__":
    main()
