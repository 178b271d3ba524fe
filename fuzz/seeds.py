#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (corpus/<name>/): small inputs made here."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def bmp(w, h, bpp, pixels, comp=0, colors=(), header=40, masks=(), size_image=0):
    if header == 12:
        head = struct.pack("<IHHHH", 12, w, h, 1, bpp)
        table = b"".join(bytes((b, g, r)) for (r, g, b) in colors)
    else:
        head = struct.pack("<IiiHHIIiiII", header, w, h, 1, bpp, comp, size_image, 0, 0, len(colors), 0)
        head = head.ljust(header, b"\0")
        if masks and header >= 52:
            head = head[:40] + struct.pack("<III", *masks) + head[52:]
        elif masks:
            head += struct.pack("<III", *masks)
        table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in colors)
    off = 14 + len(head) + len(table)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + head + table + pixels


def png(w, h):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + b"".join(bytes((x * 40 % 256, y * 60 % 256, 128)) for x in range(w)) for y in range(h))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


grey4 = [(i * 17, i * 17, i * 17) for i in range(16)]
pictures = {
    "rgb24.bmp": bmp(2, 2, 24, bytes([255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0])),
    "topdown24.bmp": bmp(2, -2, 24, bytes(16)),
    "pal8.bmp": bmp(4, 2, 8, bytes([0, 1, 2, 3, 3, 2, 1, 0]), colors=[(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 9, 9)]),
    "mono1.bmp": bmp(8, 2, 1, bytes([0xA5, 0, 0, 0, 0x5A, 0, 0, 0]), colors=[(0, 0, 0), (255, 255, 255)]),
    "pal4.bmp": bmp(4, 1, 4, bytes([0x01, 0x23, 0, 0]), colors=grey4),
    "rle8.bmp": bmp(4, 2, 8, bytes([4, 1, 0, 0, 0, 3, 1, 2, 1, 0, 1, 2, 0, 1]), comp=1,
                    colors=[(0, 0, 0), (255, 0, 0), (0, 0, 255)], size_image=14),
    "rle4.bmp": bmp(4, 2, 4, bytes([4, 0x12, 0, 2, 1, 1, 2, 0x33, 0, 1]), comp=2, colors=grey4, size_image=10),
    "fields16.bmp": bmp(2, 1, 16, bytes([0x00, 0xF8, 0x1F, 0x00]), comp=3, masks=(0xF800, 0x07E0, 0x001F)),
    "fields16_v3.bmp": bmp(2, 1, 16, bytes([0x00, 0x7C, 0x1F, 0x00]), comp=3, header=56, masks=(0x7C00, 0x03E0, 0x001F)),
    "rgb32.bmp": bmp(1, 2, 32, bytes([1, 2, 3, 0, 4, 5, 6, 0])),
    "core4.bmp": bmp(2, 1, 4, bytes([0x10, 0, 0, 0]), header=12, colors=grey4),
}
for name, data in pictures.items():
    put("load_image", name, data)
    put("desktop_picture", name, data)
    if name in ("rgb24.bmp", "topdown24.bmp", "pal8.bmp", "mono1.bmp", "pal4.bmp", "core4.bmp"):
        put("foundation_dib", name, data)
put("desktop_picture", "tiny.png", png(3, 2))

put("profile", "plain.ini", "S|k|v\n[S]\r\nk=1\r\nother=2\r\n\r\n[T]\r\nx = \"quoted\"\r\n; comment\r\n")
put("profile", "new_section.ini", "New|key|42\n[A]\nb=c\n")
put("profile", "odd.ini", "S| k |x\n[S\r\n=novalue\r\n[ S ]\r\nk=1\r\nno equals\r\n[]\r\na=b\r\n")

put("hive", "hive.txt", "; savers registry hive, text format 1\n\n[]\n\"Root\"=dword:00000001\n\n"
    "[Control Panel]\n\n[Control Panel\\Desktop]\n\"ScreenSaveActive\"=\"1\"\n\"Delay\"=dword:0000012c\n"
    "\"Blob\"=hex(3):01,02,ff\n\"\"=\"default \\\"q\\\" \\x01\"\n\n")

put("script", "script.txt", "# a comment\nat 1000 snap shots/first.png\nat 1500 move 400 300\n"
    "at 1600 click left 10 10\nat 1700 key Ctrl+Shift+F3\nat 1750 keydown vk65\nat 1760 keyup Numpad7\n"
    "at 1800 text hello \"quoted words\"\nat 2000 dlg set 123 \"some \\\"text\\\"\"\n"
    "at 2050 dlg check 5 2\nat 2060 dlg select 7 \"Item\"\nat 2100 dlg click 1\nat 9000 expect-exit 0\n")

put("quotes", "quotes.dat", "Header line\r\n\r\nFirst quote\r\n#Somebody\r\n\r\nSecond quote,\r\non two lines\r\n"
    "#Somebody Else\r\n\r\nThird#\r\n")
put("quotes", "short.dat", "\r\n\r\n#\r\n\r\n")

put("foundation_text", "date.txt", "12-Mar-1996 10:20:30")
put("foundation_text", "date2.txt", "1996/3/12")
put("foundation_text", "array.txt", "[1, 2.5, [3, 4], -7]")
put("foundation_text", "matrix.txt", "Matrix(2, 3)\r\n1 2 3\r\n[4, 5, 6]\r\n")
put("foundation_text", "lines.txt", "1 2 3\n// comment\n\n4\t5\n")

for i, p in enumerate(["C:\\WINDOWS\\SYSTEM\\a.ini", "c:/windows/../../../etc/passwd", "..\\..\\..\\x",
                       "D:relative\\name", "\\\\?\\C:\\long\\path", "Z:\\etc\\hosts", "name. . .\\..\\b",
                       "C:\\a\\.\\b\\..\\c"]):
    put("paths", "path%d.txt" % i, p)

# Scheme files of the palette-effects saver: the bare header, and one record of each
# text form after it.
QZR = b"\x00\x42\x00\x42"
put("qzr", "empty.qzr", QZR)
put("qzr", "record.qzr", QZR + b"Modules\x00Active\x00" + struct.pack("<II", 1, 12) + b"[D] Polygon\x00")

# The 786-byte block the sound analyser shares: empty, and with levels and texts.
put("sound_link", "zero.bin", bytes(786))
put("sound_link", "levels.bin", (struct.pack("<16f", *[i / 16 for i in range(16)]) + b"Track 1\x00").ljust(786, b"\x00"))

# Metafile blocks that graphics import filters hand back: a packed 8-bit DIB in each of
# the four DIB records, a block without one, and one whose DIB claims more rows.
def metafile(records):
    body = b"".join(records) + struct.pack("<IH", 3, 0)
    head = struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, 0, 0, 0)
    return head + body


def dib8(w, h, rows=None):
    head = struct.pack("<IiiHHIIiiII", 40, w, rows or h, 1, 8, 0, 0, 0, 0, 4, 0)
    table = b"".join(bytes((i * 60, i * 60, i * 60, 0)) for i in range(4))
    stride = (w + 3) & ~3
    return head + table + bytes((x + y) % 4 for y in range(h) for x in range(stride))


def dib_record(function, offset, dib):
    params = bytes(offset - 6) + dib
    if len(params) % 2:
        params += b"\0"
    return struct.pack("<IH", (6 + len(params)) // 2, function) + params


for function, offset in ((0x0B41, 26), (0x0940, 22), (0x0D33, 24), (0x0F43, 28)):
    put("filter_metafile", "dib_%04x.wmf" % function, metafile([dib_record(function, offset, dib8(5, 3))]))
put("filter_metafile", "nodib.wmf", metafile([struct.pack("<IHI", 5, 0x0201, 0)]))
put("filter_metafile", "tall.wmf", metafile([dib_record(0x0F43, 28, dib8(5, 3, rows=300))]))
