#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (corpus/<name>/): small inputs made here."""
import base64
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

# Shapes at the readers' limits: key paths far deeper than the registry allows (refused,
# the rest kept), names at and past the longest allowed, and profile lines of 16 KB.
def deep(levels, name="a"):
    return "Deep" + ("\\" + name) * (levels - 1)


put("hive", "deep_refused.txt", "[Kept]\n\"v\"=dword:00000001\n\n[" + deep(20000) + "]\n\"x\"=\"y\"\n\n"
    "[After]\n\"v\"=\"1\"\n")
put("hive", "deep_limit.txt", "[" + deep(512) + "]\n\"v\"=dword:00000002\n\n[" + deep(513) + "]\n\n"
    "[" + deep(3, "n" * 255) + "]\n\n[" + deep(3, "n" * 256) + "]\n\n")
put("hive", "deep_values.txt", "".join("[" + deep(i) + "]\n\"v\"=dword:%08x\n\n" % i for i in range(1, 300)))
put("profile", "long_line.ini", "S|k|" + "v" * 1000 + "\n[S]\r\nlong=" + "x" * 16384 + "\r\nk=1\r\n[T]\r\n"
    + "y" * 16384 + "\r\n")
put("profile", "many_lines.ini", "S|k9999|v\n[S]\r\n" + "".join("k%d=%d\r\n" % (i, i) for i in range(300)))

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


# JPEG files for NVIEWLIB.DLL's Load_JPG, written once through libjpeg-turbo by our own
# test helper (ovrelle/nviewlib/test_jpeg.h): baseline colour, progressive, grey; and cut ones.
JPEGS = {
    "baseline.jpg": bytes.fromhex(
        "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123"
        "251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb0043011112"
        "121815182f1a1a2f63423842636363636363636363636363636363636363636363636363636363636363636363636363"
        "6363636363636363636363636363ffc00011080008001003012200021101031101ffc4001f0000010501010101010100"
        "000000000000000102030405060708090a0bffc400b5100002010303020403050504040000017d010203000411051221"
        "31410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a"
        "434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899"
        "9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1"
        "f2f3f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b51100"
        "020102040403040705040400010277000102031104052131061241510761711322328108144291a1b1c109233352f015"
        "6272d10a162434e125f11718191a262728292a35363738393a434445464748494a535455565758595a63646566676869"
        "6a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4"
        "c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f00cc"
        "b7d0ba7c95a76fa174f928a2bccab89a9dcc72fc5d5d353fffd9"
    ),
    "progressive.jpg": bytes.fromhex(
        "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123"
        "251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb0043011112"
        "121815182f1a1a2f63423842636363636363636363636363636363636363636363636363636363636363636363636363"
        "6363636363636363636363636363ffc20011080010001003012200021101031101ffc400150001010000000000000000"
        "0000000000000002ffc4001501010100000000000000000000000000000102ffda000c03010002100310000001a10fff"
        "c4001510010100000000000000000000000000000034ffda0008010100010502993264cfffc400161101010100000000"
        "0000000000000000003100f0ffda0008010301013f01317fffc4001a1100010501000000000000000000000000110032"
        "61a1a2d1ffda0008010201013f01749d705affc400161000030000000000000000000000000000001252ffda00080101"
        "00063f02a6298a6298ffc400181000020300000000000000000000000000001121f0f1ffda0008010100013f21a212d2"
        "884b4a212d2884b4ffda000c0301000200030000001007ffc40019110001050000000000000000000000000011007191"
        "a1f0ffda0008010301013f1080c734bfffc4001611010101000000000000000000000000002100f0ffda000801020101"
        "3f10cc16ffc4001710000301000000000000000000000000000011d1f0ffda0008010100013f10cac632b18cac632b18"
        "ffd9"
    ),
    "gray.jpg": bytes.fromhex(
        "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a181616183123"
        "251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffc0000b080008"
        "000801011100ffc4001f0000010501010101010100000000000000000102030405060708090a0bffc400b51000020103"
        "03020403050504040000017d01020300041105122131410613516107227114328191a1082342b1c11552d1f024336272"
        "82090a161718191a25262728292a3435363738393a434445464748494a535455565758595a636465666768696a737475"
        "767778797a838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9"
        "cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9faffda0008010100003f00a7e0dff9675fffd9"
    ),
}
for name, data in JPEGS.items():
    put("nviewlib", name, data)
put("nviewlib", "cut_header.jpg", JPEGS["baseline.jpg"][:40])
put("nviewlib", "cut_scan.jpg", JPEGS["progressive.jpg"][:-60])

# The platform's picture readers: the JPEG files above; GIF files written here with a
# plain LZW coder (9-bit codes, a clear code before the table would grow); metafiles
# with the records pictures use.
for name, data in JPEGS.items():
    put("jpeg_picture", name, data)
put("jpeg_picture", "cut_scan.jpg", JPEGS["baseline.jpg"][:-50])


def lzw8(indices):
    codes = []
    for i, v in enumerate(indices):
        if i % 100 == 0:
            codes.append(256)
        codes.append(v)
    codes.append(257)
    acc = nbits = 0
    out = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += 9
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    blocks = b"".join(bytes([len(out[i:i + 255])]) + bytes(out[i:i + 255]) for i in range(0, len(out), 255))
    return bytes([8]) + blocks + b"\0"


def gif(w, h, indices, colors, screen=None, at=(0, 0), transparent=None, interlace=False, frames=1):
    sw, sh = screen or (w, h)
    bits = max(1, (len(colors) - 1).bit_length())
    table = b"".join(bytes(c) for c in colors) + bytes(3 * ((1 << bits) - len(colors)))
    out = b"GIF89a" + struct.pack("<HHBBB", sw, sh, 0xF0 | (bits - 1), 0, 0) + table
    for _ in range(frames):
        if transparent is not None:
            out += b"\x21\xF9\x04\x01\x00\x00" + bytes([transparent]) + b"\0"
        rows = list(range(h))
        if interlace:
            rows = [y for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)) for y in range(start, h, step)]
        data = [indices[y * w + x] for y in rows for x in range(w)]
        out += b"," + struct.pack("<HHHHB", at[0], at[1], w, h, 0x40 if interlace else 0) + lzw8(data)
    return out + b";"


rgbw = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)]
gifs = {
    "plain.gif": gif(4, 2, [0, 1, 2, 3, 3, 2, 1, 0], rgbw),
    "transparent.gif": gif(4, 2, [0, 1, 2, 3, 3, 2, 1, 0], rgbw, transparent=2),
    "interlaced.gif": gif(3, 11, [y % 4 for y in range(11) for _ in range(3)], rgbw, interlace=True),
    "offset.gif": gif(2, 2, [1, 2, 3, 0], rgbw, screen=(5, 4), at=(2, 1), transparent=0),
    "frames.gif": gif(2, 2, [1, 2, 3, 0], rgbw, frames=2),
    "long.gif": gif(30, 10, [(x * y) % 4 for y in range(10) for x in range(30)], rgbw),
}
for name, data in gifs.items():
    put("gif_picture", name, data)
put("gif_picture", "cut.gif", gifs["long.gif"][:-20])


def wmf(records, objects=4, placeable=(0, 0, 100, 100, 1440)):
    body = b"".join(records) + struct.pack("<IH", 3, 0)
    out = b""
    if placeable:
        l, t, r, b, inch = placeable
        head = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, l, t, r, b, inch, 0)
        checksum = 0
        for i in range(0, 20, 2):
            checksum ^= struct.unpack_from("<H", head, i)[0]
        out = head + struct.pack("<H", checksum)
    return out + struct.pack("<HHHIHIH", 1, 9, 0x300, (18 + len(body)) // 2, objects, 0, 0) + body


def rec(function, *words, raw=b""):
    params = struct.pack("<%dh" % len(words), *words) + raw
    if len(params) % 2:
        params += b"\0"
    return struct.pack("<IH", 3 + len(params) // 2, function) + params


shapes = [
    rec(0x02FC, 0, 0x00FF, 0, 0), rec(0x02FA, 0, 2, 0, 0x00FF, 0),
    rec(0x012D, 0), rec(0x012D, 1),
    rec(0x041B, 50, 50, 0, 0), rec(0x0418, 90, 90, 10, 10), rec(0x061C, 10, 10, 80, 80, 20, 20),
    rec(0x0324, 3, 50, 0, 100, 0, 100, 50), rec(0x0325, 3, 0, 0, 50, 50, 0, 100),
    rec(0x0538, 2, 3, 3, 0, 0, 10, 0, 10, 10, 20, 20, 30, 20, 30, 30),
    rec(0x0214, 5, 5), rec(0x0213, 95, 95), rec(0x0817, 90, 90, 10, 10, 0, 50, 50, 0),
    rec(0x01F0, 0), rec(0x02FC, 2, 0x7F00, 0, 3), rec(0x012D, 0), rec(0x041B, 100, 100, 60, 60),
]
text = [rec(0x0209, 0x00FF, 0), rec(0x0102, 1),
        rec(0x02FB, -12, 0, 0, 0, 700, raw=bytes([0, 1, 0, 0, 0, 0, 0, 0]) + b"Arial\0"),
        rec(0x012D, 0), rec(0x0521, 5, raw=b"Hello\0" + struct.pack("<hh", 40, 10)),
        rec(0x0A32, 60, 10, 3, 6, raw=struct.pack("<hhhh", 0, 50, 100, 80) + b"abc\0")]
window = [rec(0x001E), rec(0x020B, 0, 0), rec(0x020C, 10, 10), rec(0x041B, 5, 5, 0, 0), rec(0x0127, -1),
          rec(0x020F, 5, 5), rec(0x0416, 80, 80, 20, 20), rec(0x061D, 0x0021, 0x00F0, 100, 100, 0, 0)]
dib = dib8(5, 3)
bitmaps = [rec(0x0F43, 0x0020, 0x00CC, 0, 3, 5, 0, 0, 50, 100, 0, 0, raw=dib),
           rec(0x0B41, 0x0020, 0x00CC, 3, 5, 0, 0, 40, 40, 50, 50, raw=dib),
           rec(0x0940, 0x0020, 0x00CC, 0, 0, 3, 5, 10, 10, raw=dib),
           rec(0x0D33, 0, 3, 0, 0, 0, 3, 5, 70, 70, raw=dib),
           rec(0x0142, 0, 0, raw=dib), rec(0x012D, 0), rec(0x041B, 30, 30, 0, 0)]
put("wmf_picture", "shapes.wmf", wmf(shapes))
put("wmf_picture", "text.wmf", wmf(text))
put("wmf_picture", "window.wmf", wmf(window))
put("wmf_picture", "bitmaps.wmf", wmf(bitmaps))
put("wmf_picture", "plain.wmf", wmf([rec(0x020B, 0, 0), rec(0x020C, 60, 80)] + shapes, placeable=None))
put("wmf_picture", "cut.wmf", wmf(shapes)[:-9])


# brx.dll through its exports: the first byte picks a GIF (0), an archive (1) or a
# palette file (2).
def riff_palette(entries=256):
    body = struct.pack("<HH", 0x300, entries) + b"".join(bytes((i, 255 - i, 77, 0)) for i in range(256))
    return b"RIFF" + struct.pack("<I", 4 + 8 + len(body)) + b"PAL data" + struct.pack("<I", len(body)) + body


def datadrive(members):
    members = sorted(members, key=lambda m: m[0].lower()) + [("~~~~", b"")]
    offset = 4 + 17 * len(members)
    head = struct.pack("<I", len(members))
    for name, data in members:
        head += struct.pack("<I", offset) + name.encode().ljust(13, b"\0")[:13]
        offset += len(data)
    return head + b"".join(data for _, data in members)


small_gif = gif(4, 2, [0, 1, 2, 3, 3, 2, 1, 0], rgbw)
put("brx", "picture.bin", b"\x00" + small_gif)
put("brx", "archive.bin", b"\x01" + datadrive([("house.img", small_gif), ("scene.pal", riff_palette())]))
put("brx", "short_palette.bin", b"\x01" + datadrive([("house.img", small_gif), ("surf.pal", riff_palette()[:24])]))
put("brx", "palette.bin", b"\x02" + riff_palette())
# brx.scr's registry values (SlideShow, EntireCD, CDAudio, CDTrack, WaveMusic, Random,
# AnimSpeed, MIDI): a type byte (type + 8 x length) and the data each.
def dword(v):
    return bytes([4 + 8 * 4]) + struct.pack("<i", v)


put("brx", "saver_values.bin", b"\x03" + b"".join(dword(v) for v in (0, 0, 1, 12, 1, 0, 5, 1)))
put("brx", "saver_odd_values.bin", b"\x03" + dword(2) + bytes([1 + 8 * 2]) + b"1\0" + dword(0) + dword(100) +
    bytes([4 + 8 * 2]) + b"\x01\x00" + dword(-1))

# The savers' settings and list readers: the first byte picks the reader.
NEVASTRA_HOSTILE = ("[nevastra]\r\nTAG=0\r\n[dynamic]\r\nMainSpeed=0\r\nspeed=1,0,0,0\r\n[Primary]\r\nStars=-5\r\n"
                    "SpeedBias=0\r\nSpeedRandom=0\r\nSpeedFactor=0\r\nLength=999999999\r\nMinRadius=0\r\nMaxRadius=0\r\n"
                    "[Secondary]\r\nStars=200\r\nColor=99\r\nBrightness=-100\r\n[control]\r\nScanner=3\r\n")
put("saver_files", "nevastra_hostile.bin", "\x00" + NEVASTRA_HOSTILE)
put("saver_files", "nevastra.bin", "\x00[nevastra]\r\nTAG=0\r\n[dynamic]\r\nsight=9\r\nxangle=1,5,5,20\r\n"
    "[Primary]\r\nStars=50\r\nLength=1\r\nSize=2\r\nColor=3\r\n[Secondary]\r\nStars=20\r\nLength=40\r\nColor=5\r\n")
put("saver_files", "vozo.bin", "\x01Logical rules=24,x1,129\nScale=4\nCell padding=2\nPattern=010/111/010\n"
    "Color=0,255,65280,16711680,255,255,255,255,255\nRule=12\nNeighbours=255\nUse logical rule=True\n")
put("saver_files", "didudo_options.bin", "\x02[Quindrel.Lumivox Savers]\r\nMovie Size=50\r\nMovie Volume=High\r\n"
    "Time Amount=7\r\nMsgFontSize=30\r\nLogo Status=2\r\nPassword=NONE\r\n")
put("saver_files", "didudo_list.bin", "\x03[Custom List]\r\nInterval=10\r\nCount=3\r\nFile1=C:\\PICS\\A.BMP\r\n"
    "File2=\r\nFile3=Z:\\tmp\\clip.avi\r\n")


def wave_head(rate, data):
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8)
    return b"RIFF" + struct.pack("<I", 100) + b"WAVE" + fmt + b"data" + struct.pack("<I", data)


put("saver_files", "wave.bin", b"\x04" + wave_head(11025, 22050))
put("saver_files", "wave_cut.bin", b"\x04" + wave_head(11025, 22050)[:30])
avih = b"avih" + struct.pack("<IIIIII", 56, 40000, 0, 0, 0, 75) + bytes(36)
put("saver_files", "avi.bin", b"\x05RIFF" + struct.pack("<I", 1000) + b"AVI LIST" + struct.pack("<I", 4 + len(avih)) + b"hdrl" + avih)
put("saver_files", "glimmora_dir.bin", "\x06[Logos]\r\nUseDir=1\r\nImageDir=C:\\PICS\r\nUseSubDirs=1\r\n")
put("saver_files", "glimmora_keys.bin", "\x06[Logos]\r\nUseDir=0\r\nFiles=2\r\nFile1=C:\\PICS\\A.BMP\r\nFile2=C:\\none.bmp\r\n")
put("saver_files", "delvanor.bin", "\x07Speed=2500\nColor=16711680\nPictureOne=C:\\PICS\\A.BMP\nPictureTwo=\n")
put("saver_files", "mordavin_votes.bin", "\x081;2;3;-4;2000000000;x;7")
put("saver_files", "sprite.bin", "\x09[Zelkor]\r\nFishSpeed=12\r\nNumFish=300\r\nPassword=abc\r\n[Duzev]\r\nFishSpeed=0\r\n")
put("saver_files", "quarnix_pal.bin", b"\x0a\x00\x42\x00\x42" + struct.pack("<I", 8) + bytes(range(8)))
put("saver_files", "quarnix_pal_long.bin", b"\x0a\x00\x42\x00\x42" + struct.pack("<I", 944) + bytes(range(200)))
put("saver_files", "mordavin_section.bin", "\x0b[Screen Saver.Mordavin]\r\nspeed=12\r\ntext=hello;;world;\r\n"
    "bitmaps often=yes\r\n")
put("saver_files", "mordavin_first_start.bin", "\x0b[Screen Saver.Quillet]\r\nversion=3.1\r\nspeed=99999999999\r\n"
    "text=a;b\r\n[Screen Saver.Mordavin]\r\nbitmaps dir=C:\\PICS\r\npassword=38 08 09 11 17 1b\r\n")

put("saver_files", "glimmora_settings.bin", "\x0c[Config]\r\nCountry=1\r\nMode=3\r\n[Logos]\r\nUseDir=1\r\n"
    "ImageDir=C:\\PICS\r\nTrailLeft=1\r\nBGColor=16711935\r\nSpeed=9\r\nStepHor=40\r\nStepVert=-3\r\n"
    "[Fader]\r\nSpeed=2\r\nFaderMode=7\r\nFaderColor=-1\r\nFaderWidth=300\r\n[Blend]\r\nBlendType=6\r\n"
    "From=255\r\nTo=-5\r\nSpeed=0\r\n[Rain]\r\nRainType=5\r\nSpeed=4\r\n")
put("saver_files", "glimmora_kinds.bin", "\x0c[Config]\r\nMode=9\r\n[Logos]\r\nUseDir=0\r\nFiles=1\r\n"
    "File1=C:\\PICS\\A.BMP\r\nClearBG=0\r\n[Blend]\r\nBlendType=99\r\n[Rain]\r\nRainType=-2\r\n")

# The screen savers' sections of CONTROL.INI.
put("tazmerel_settings", "control.ini", "[Screen Saver.TazmerelSaver]\r\nTimerVisage=30\r\nTimerAttente=500\r\n"
    "Son=1\r\nTransition=0\r\nTypeFichierSon=autre\r\nNomFichierSon=C:\\SOUNDS\\x.wav\r\n")
put("quelbrin_settings", "control.ini", "[Screen Saver.Sagrevel]\r\nSPEED=-5\r\nFMAX=200\r\nUPTO=3\r\nVER=11/09/65\r\n")
# kwss.exe's registry values: a type byte (type + 8 x length) and the data, three times.
put("kwss_settings", "dwords.bin", bytes([4 + 8 * 4]) + struct.pack("<I", 5) + bytes([4 + 8 * 4]) + struct.pack("<I", 20) +
    bytes([4 + 8 * 4]) + struct.pack("<I", 40))
put("kwss_settings", "mixed.bin", bytes([1 + 8 * 3]) + b"ab\0" + bytes([4 + 8 * 2]) + b"\x01\x02" + bytes([3 + 8 * 8]) + bytes(8))
# tindrel.scr (first byte 0) and veruvi.scr (1): their sections of CONTROL.INI; a
# password in the older keyed-hex form ("tiger"), which is replaced by its digest.
put("single_design_settings", "tindrel.bin", "\x00[Screen Saver.Tindrel]\r\nversion=1.0\r\nhide mouse=yes\r\n"
    "ignore mouse=no\r\nstay on top=yes\r\npassword=38 08 09 11 17 1b\r\n")
put("single_design_settings", "veruvi.bin", "\x01[Screen Saver.Veruvi]\r\ntrace=yes\r\nhide mouse=Yes\r\n"
    "password=Azz\r\n[Screen Saver.Veruvi]\r\nstay on top=yes\r\n")

# WAVE sounds of every kind the reader takes: PCM 8 and 16 bits, mu-law, A-law, one
# IMA ADPCM and one MS ADPCM block (with its coefficient table), an odd chunk before
# the format, and cut or damaged ones.
def riff_wave(tag, channels, rate, bits, align, data, extra=None, before=b""):
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * align, align, bits)
    if extra is not None:
        fmt += struct.pack("<H", len(extra)) + extra
    body = b"WAVE" + before + b"fmt " + struct.pack("<I", len(fmt)) + fmt + (b"\0" if len(fmt) & 1 else b"")
    body += b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")
    return b"RIFF" + struct.pack("<I", len(body)) + body


ramp8 = bytes((i * 7) & 0xFF for i in range(400))
ramp16 = b"".join(struct.pack("<h", (i * 911) % 30000 - 15000) for i in range(400))
put("wave_sound", "pcm8.wav", riff_wave(1, 1, 11025, 8, 1, ramp8, before=b"LIST\x03\0\0\0abc\0"))
put("wave_sound", "pcm16.wav", riff_wave(1, 2, 22050, 16, 4, ramp16))
put("wave_sound", "mulaw.wav", riff_wave(7, 1, 8000, 8, 1, ramp8, extra=b""))
put("wave_sound", "alaw.wav", riff_wave(6, 2, 8000, 8, 2, ramp8, extra=b""))
ima_block = struct.pack("<hBB", 0, 10, 0) + bytes(range(0, 252))
put("wave_sound", "ima.wav", riff_wave(0x11, 1, 22050, 4, 256, ima_block * 2, extra=struct.pack("<H", 505)))
ms_coefs = struct.pack("<HH", 500, 7) + struct.pack("<14h", 256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232)
ms_block = struct.pack("<BhhH", 1, 16, 100, 200) + bytes(range(7, 256))
put("wave_sound", "msadpcm.wav", riff_wave(2, 1, 22050, 4, 256, ms_block, extra=ms_coefs))
# Integer PCM of other widths (12 bits in 2 bytes, 24, 32, 64), floats of 32 and 64
# bits, and the extensible header: PCM of 20 bits in 3 bytes, floats, a subformat
# outside the tags' GUIDs, and one cut short of its extension.
ramp24 = b"".join(struct.pack("<i", ((i * 911) % 30000 - 15000) << 8)[:3] for i in range(300))
put("wave_sound", "pcm12.wav", riff_wave(1, 1, 22050, 12, 2, ramp16))
put("wave_sound", "pcm24.wav", riff_wave(1, 2, 48000, 24, 6, ramp24))
put("wave_sound", "pcm32.wav", riff_wave(1, 1, 96000, 32, 4, ramp16 * 2))
put("wave_sound", "pcm64.wav", riff_wave(1, 1, 44100, 64, 8, ramp16 * 4))
saw32 = b"".join(struct.pack("<f", (i % 50) / 50 - 0.5) for i in range(200))
saw64 = b"".join(struct.pack("<d", (i % 40) / 40 - 0.5) for i in range(100))
put("wave_sound", "float32.wav", riff_wave(3, 2, 44100, 32, 8, saw32, extra=b""))
put("wave_sound", "float64.wav", riff_wave(3, 1, 22050, 64, 8, saw64, extra=b""))
TAG_GUID_TAIL = bytes.fromhex("000000001000800000aa00389b71")


def extensible(valid, mask, tag, tail=TAG_GUID_TAIL):
    return struct.pack("<HIH", valid, mask, tag) + tail


put("wave_sound", "ext_pcm20.wav", riff_wave(0xFFFE, 2, 96000, 24, 6, ramp24, extra=extensible(20, 3, 1)))
put("wave_sound", "ext_float.wav", riff_wave(0xFFFE, 1, 48000, 32, 4, saw32, extra=extensible(32, 4, 3)))
put("wave_sound", "ext_other.wav", riff_wave(0xFFFE, 1, 44100, 16, 2, ramp16, extra=extensible(16, 4, 1, b"\x42" * 14)))
put("wave_sound", "ext_short.wav", riff_wave(0xFFFE, 1, 44100, 16, 2, ramp16, extra=extensible(16, 4, 1)[:10]))
put("wave_sound", "cut.wav", riff_wave(1, 1, 11025, 8, 1, ramp8)[:60])
put("wave_sound", "ima_bad_align.wav", riff_wave(0x11, 1, 22050, 4, 3, ima_block, extra=b""))


# MIDI songs: format 0 with running status, a tempo change and a system exclusive
# message; format 1 with a tempo track; SMPTE time; a RIFF MIDI file; a cut track.
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def mtrk(events):
    return b"MTrk" + struct.pack(">I", len(events)) + events


def smf(fmt, division, tracks):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(mtrk(t) for t in tracks)


end = b"\x00\xFF\x2F\x00"
tempo = b"\x00\xFF\x51\x03\x07\xA1\x20"
notes = (b"\x00\xC0\x05\x00\x90\x3C\x64" + vlq(240) + b"\x40\x64" + vlq(240) + b"\x3C\x00\x00\x40\x00"
         + b"\x00\xB0\x07\x50\x00\xE0\x00\x50\x00\xF0\x03\x7E\x09\xF7" + vlq(480) + b"\xFF\x51\x03\x03\xD0\x90")
put("midi_song", "format0.mid", smf(0, 480, [tempo + notes + end]))
put("midi_song", "format1.mid", smf(1, 96, [tempo + end, notes + end, b"\x00\x99\x24\x7F\x30\x89\x24\x00" + end]))
put("midi_song", "smpte.mid", smf(0, 0xE728, [notes + end]))
song = smf(0, 480, [tempo + notes + end])
put("midi_song", "song.rmi", b"RIFF" + struct.pack("<I", 12 + len(song)) + b"RMIDdata" + struct.pack("<I", len(song)) + song)
put("midi_song", "cut.mid", smf(0, 480, [tempo + notes + end])[:40])

# Pictures for FFmpeg's decoders; the first byte picks the kind: 0 TGA, 1 PCX, 2 TIFF,
# 3 PSD, 4 Photo CD.
def tga(w, h, rle=False):
    head = struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, w, h, 24, 0x20)
    px = bytes([0, 0, 255]) * (w * h)
    if rle:  # each row one run
        px = b"".join(bytes([0x80 | (w - 1), 255, 0, 0]) for _ in range(h))
    return head + px


def pcx(w, h):
    head = struct.pack("<BBBBHHHHHH", 10, 5, 1, 8, 0, 0, w - 1, h - 1, 72, 72) + bytes(48)
    head += struct.pack("<BBHH", 0, 3, w + (w & 1), 1) + bytes(58)
    row = b"".join(bytes([0xC0 | (w + (w & 1)), v]) for v in (255, 128, 0))
    return head + row * h


def psd(w, h):
    head = b"8BPS" + struct.pack(">H6xHIIHH", 1, 3, h, w, 8, 3) + struct.pack(">IIIH", 0, 0, 0, 0)
    return head + bytes([200]) * (w * h) + bytes([100]) * (w * h) + bytes([50]) * (w * h)


put("av_picture", "plain.tga", b"\0" + tga(5, 3))
put("av_picture", "rle.tga", b"\0" + tga(5, 3, rle=True))
put("av_picture", "rle24.pcx", b"\1" + pcx(5, 3))
# A TIFF written once through FFmpeg's encoder.
put("av_picture", "rgb.tif", b"\2" + zlib.decompress(base64.b64decode(
    "eNrz9NRicGNgYOBm+M8AREAIRCgcDgYQ9ACqYQRiGO2TWJZsaqlnbK5naGDAwMfwj4EFLA4GjBA2C4gJZTOBMCMzAzOQVgJiZiAbJM7awMDABmWD1AhC1XMAsShUHKRHDCpeBlQkDmVLgTAjK5itAcTSULYBiI9kpiEjE9CFDAwWUOcBANMoFTY=")))
put("av_picture", "rgb.psd", b"\3" + psd(4, 3))
put("av_picture", "header.pcd", b"\4" + bytes(0x800) + b"PCD_IPI" + bytes(0x700))


# EPS: DSC headers with the bounding box in the header, at the end, with fractions and
# CR LF line ends, and the same drawing in a DOS EPS binary wrapper.
def eps(box, body="0 0 1 setrgbcolor 0 0 4 3 rectfill"):
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: " + box + "\n%%EndComments\n" + body + "\n%%EOF\n"


def dos_eps(ps, preview=b"II*\0\0\0\0\0"):
    ps = ps.encode("latin-1")
    return b"\xc5\xd0\xd3\xc6" + struct.pack("<IIIIII", 30, len(ps), 0, 0, 30 + len(ps), len(preview)) + \
        b"\xff\xff" + ps + preview


put("eps_header", "plain.eps", eps("0 0 4 3"))
put("eps_header", "fractions.eps", eps("-0.5 1.25 9.5 10"))
put("eps_header", "atend.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n%%EndComments\nshowpage\n"
    "%%Trailer\n%%BoundingBox: 0 0 8 9\n%%EOF\n")
put("eps_header", "crlf.eps", eps("0 0 4 3").replace("\n", "\r\n"))
put("eps_header", "dos.eps", dos_eps(eps("0 0 4 3")))
put("forms_picture", "plain.eps", eps("0 0 4 3"))
# A true-colour BMP claiming 32768 x 32768 pixels: refused by the size rule before its
# pixels are allocated.
put("forms_picture", "huge24.bmp", bmp(32768, 32768, 24, bytes(12)))

# Films: an AVI laid out here (raw pictures with a PCM track, and MJPEG pictures from
# the JPEG seed), and a QuickTime film (MPEG-4 pictures) and an MPEG-1 program stream
# written once through FFmpeg by the film tests' helper (media/film_fixtures.h).
def chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data + (b"\0" if len(data) & 1 else b"")


def riff_list(kind, data):
    return chunk(b"LIST", kind + data)


def avi(w, h, frames, codec=None, sound=False):
    streams = 2 if sound else 1
    avih = struct.pack("<IIIIIIIIII16x", 100000, 0, 0, 0x10, len(frames), 0, streams, 0, w, h)
    handler, compression, bpp = (codec, codec, 24) if codec else (b"DIB ", 0, 24)
    strh = b"vids" + handler + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 10, 0, len(frames), 0, 0, 0, 0, 0, w, h)
    comp = compression if isinstance(compression, int) else struct.unpack("<I", compression)[0]
    strf = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, comp, 0, 0, 0, 0, 0)
    hdrl = chunk(b"avih", avih) + riff_list(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf))
    tag = b"00dc" if codec else b"00db"
    movi = b"".join(chunk(tag, f) for f in frames)
    if sound:
        strh_a = b"auds" + bytes(4) + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 8000, 0, 2400, 0, 0, 2, 0, 0, 0, 0)
        hdrl += riff_list(b"strl", chunk(b"strh", strh_a) + chunk(b"strf", struct.pack("<HHIIHHH", 1, 1, 8000, 16000, 2, 16, 0)))
        movi += chunk(b"01wb", struct.pack("<800h", *([3000, -3000] * 400)))
    return b"RIFF" + struct.pack("<I", 4 + len(riff_list(b"hdrl", hdrl)) + len(riff_list(b"movi", movi))) + b"AVI " + \
        riff_list(b"hdrl", hdrl) + riff_list(b"movi", movi)


raw_frames = [bytes([k * 80, 0, 255 - k * 80]) * (4 * 2) for k in range(3)]
put("film", "raw_sound.avi", avi(4, 2, raw_frames, sound=True))
put("film", "raw.avi", avi(4, 2, raw_frames))
put("film", "mjpeg.avi", avi(8, 8, [JPEGS["baseline.jpg"]] * 2, codec=b"MJPG"))
put("film", "mpeg4.mov", zlib.decompress(base64.b64decode(
    "eNp9UjtPAkEQngNRoxBBr0BDcSYUxvh+xNhpNIZCow0mJhae7BEIt6C3yxFtpNBEC1v/AJWd0UCNCfG3mPgjcHY5YMHH3O7N7Lcz387MLgDoaX51cckNA8AHLQ3DpSyxUO9SYnIA7Q3CQ6hq4XplJPRy4n9XsEi9Eq3Vq747BRuvVwI79hhUAfzDtFBwkcumboZAj/g/0XkONBCjK1qvV/96C/4VHw7GHTOH9inPyTP9P9nwXPj/nF/PDXsTIG4RzlDHLJvxboTHK2O1L0qyJhoGJf21z+AMwk1TLuYzxHaEQTO247Z635HgMQKFhJkntoVO2hPN5tOI6y6VpGqac20igkRFxzZUotFdk5sdHoiTFk+MOFZaKTnoxYliZhk/t9H+YJwRxadGL9ZctU17ewdHsvdihvFLoJn4o7E/JdoUjTizGGHyYZTL5UMMG0C9bUQENDhVxt9WAJFFZHwR2VUfJlrkmgGNx3tIwq1PT+Hydd90U+ubC6sbC8tLS4MYo4nUoozLK2vnhM9iQNgxrC6l4N6e1DruXXt7uocjlioo/nGc00XCxVVPPrOSA6FkA1NIYworMoVvCh10yg==")))
put("film", "mpeg1.mpg", zlib.decompress(base64.b64decode(
    "eNpjYGDcpcjAyMDYwJHOwMC4m4ETxFD8/+DBMyD3AUOrIQNz9UZBBub4iUD+ZkYGAeH//x9YANk7GDgYHIA0AwP//x9AmlH4k8hS/Zn7CxqwKGxAUfji0pT9pvsVsSgEKkJW+NNV0/s791mQwn3sIfz/R8EoGAWjYBSMglFADQAAF6J6OA==")))
