"""Prints, for each release archive given, its SHA-256 with every entry's DOS
date and time set to zero, and its name. Two runs copy the compiled files at
different moments, and an entry's time is its file's modification time; with
it zeroed, archives that are otherwise byte for byte the same have the same
digest (names, order, flags, sizes, CRCs and compressed data all count)."""
import hashlib
import struct
import sys
import zipfile


def digest(path):
    data = bytearray(open(path, "rb").read())
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            at = info.header_offset
            assert data[at:at + 4] == b"PK\x03\x04", path
            data[at + 10:at + 14] = b"\0\0\0\0"
        at = z.start_dir
        for _ in z.infolist():
            assert data[at:at + 4] == b"PK\x01\x02", path
            data[at + 12:at + 16] = b"\0\0\0\0"
            n, e, c = struct.unpack("<HHH", bytes(data[at + 28:at + 34]))
            at += 46 + n + e + c
    return hashlib.sha256(data).hexdigest()


for p in sys.argv[1:]:
    print(digest(p), p.rsplit("/", 1)[-1])
