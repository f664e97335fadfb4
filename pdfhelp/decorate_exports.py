#!/usr/bin/env python3
"""Gives exported symbols names that linkers cannot write.

The host looks getPar up under its Windows C++ decorated name
"?getPar@@YAHH@Z". Every ELF linker reads "@@" in a symbol name as a symbol
version, so the library is linked with a placeholder of the same length and a
SysV hash table only; this script renames the placeholder in the dynamic
string table and rebuilds the hash table. Run it after every link.

usage: decorate_exports.py LIBRARY PLACEHOLDER=NAME ...
"""
import struct
import sys

SHT_HASH = 5
SHT_DYNSYM = 11
SHT_GNU_HASH = 0x6FFFFFF6


def sysv_hash(name):
    h = 0
    for c in name:
        h = ((h << 4) + c) & 0xFFFFFFFF
        g = h & 0xF0000000
        if g:
            h ^= g >> 24
        h &= ~g & 0xFFFFFFFF
    return h


def sections(data):
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        sys.exit("decorate_exports: not a little-endian 64-bit ELF file")
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    result = []
    for i in range(shnum):
        name, kind, flags, addr, offset, size, link, info, align, entsize = struct.unpack_from(
            "<IIQQQQIIQQ", data, shoff + i * shentsize)
        result.append(dict(kind=kind, offset=offset, size=size, link=link, entsize=entsize))
    return result


def main():
    path = sys.argv[1]
    renames = [arg.encode().split(b"=", 1) for arg in sys.argv[2:]]
    data = bytearray(open(path, "rb").read())
    secs = sections(data)
    if any(s["kind"] == SHT_GNU_HASH for s in secs):
        sys.exit("decorate_exports: link with --hash-style=sysv")
    dynsym = next(s for s in secs if s["kind"] == SHT_DYNSYM)
    dynstr = secs[dynsym["link"]]
    hashsec = next(s for s in secs if s["kind"] == SHT_HASH)
    strtab = bytes(data[dynstr["offset"]:dynstr["offset"] + dynstr["size"]])

    def name_at(off):
        return strtab[off:strtab.index(b"\0", off)]

    count = dynsym["size"] // dynsym["entsize"]
    names = [name_at(struct.unpack_from("<I", data, dynsym["offset"] + i * dynsym["entsize"])[0])
             for i in range(count)]
    for old, new in renames:
        if len(old) != len(new):
            sys.exit("decorate_exports: %s and %s differ in length" % (old, new))
        if new in names:
            continue  # already done
        if old not in names:
            sys.exit("decorate_exports: %s is not exported" % old.decode())
        for i in range(count):
            st_name = struct.unpack_from("<I", data, dynsym["offset"] + i * dynsym["entsize"])[0]
            if names[i] == old:
                start = dynstr["offset"] + st_name
                data[start:start + len(old)] = new
                names[i] = new

    nbucket, nchain = struct.unpack_from("<II", data, hashsec["offset"])
    buckets = [0] * nbucket
    chains = [0] * nchain
    for i in range(1, min(count, nchain)):
        b = sysv_hash(names[i]) % nbucket
        chains[i] = buckets[b]
        buckets[b] = i
    struct.pack_into("<%dI" % (nbucket + nchain), data, hashsec["offset"] + 8, *(buckets + chains))
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
