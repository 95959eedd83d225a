#!/usr/bin/env python3
"""Writes Welcome.mp4, the short clip copied into a new user's Intro locker: four seconds at two
frames a second of a locker that closes, in PNG frames ("png " samples) inside an MP4 file."""
import pathlib
import struct
import zlib

WIDTH, HEIGHT, FPS, FRAMES = 320, 180, 2, 8
BACKGROUND = (24, 40, 72)
BODY = (232, 176, 64)
SHACKLE = (200, 200, 210)


def png(pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def frame(index):
    # The shackle comes down over the body as the frames go on.
    lift = 40 - index * 5
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            colour = BACKGROUND
            dx, dy = x - WIDTH // 2, y - (70 - lift)
            if 25 <= (dx * dx + dy * dy) ** 0.5 <= 35 and dy <= 0:
                colour = SHACKLE
            if abs(dx) in range(25, 36) and 0 < dy <= lift + 5:
                colour = SHACKLE
            if abs(x - WIDTH // 2) <= 50 and 75 <= y <= 150:
                colour = BODY
            row.extend(colour)
        rows.append(row)
    return png(rows)


def box(kind, *payload):
    data = b"".join(payload)
    return struct.pack(">I", 8 + len(data)) + kind + data


def full(kind, version, flags, *payload):
    return box(kind, struct.pack(">I", (version << 24) | flags), *payload)


def main():
    samples = [frame(i) for i in range(FRAMES)]
    timescale, duration = FPS, FRAMES
    matrix = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)
    ftyp = box(b"ftyp", b"isom", struct.pack(">I", 0x200), b"isomiso2mp41")
    mdat_payload = b"".join(samples)
    mdat = box(b"mdat", mdat_payload)
    first_offset = len(ftyp) + 8
    entry = box(b"png ", b"\x00" * 6, struct.pack(">H", 1), b"\x00" * 16,
                struct.pack(">HHIIIH", WIDTH, HEIGHT, 0x480000, 0x480000, 0, 1),
                b"\x00" * 32, struct.pack(">Hh", 24, -1))
    stbl = box(b"stbl",
               full(b"stsd", 0, 0, struct.pack(">I", 1), entry),
               full(b"stts", 0, 0, struct.pack(">III", 1, FRAMES, 1)),
               full(b"stsc", 0, 0, struct.pack(">IIII", 1, 1, FRAMES, 1)),
               full(b"stsz", 0, 0, struct.pack(">II", 0, FRAMES),
                    b"".join(struct.pack(">I", len(s)) for s in samples)),
               full(b"stco", 0, 0, struct.pack(">II", 1, first_offset)))
    dinf = box(b"dinf", full(b"dref", 0, 0, struct.pack(">I", 1), full(b"url ", 0, 1)))
    minf = box(b"minf", full(b"vmhd", 0, 1, b"\x00" * 8), dinf, stbl)
    mdia = box(b"mdia",
               full(b"mdhd", 0, 0, struct.pack(">IIIIHH", 0, 0, timescale, duration, 0x55c4, 0)),
               full(b"hdlr", 0, 0, b"\x00" * 4, b"vide", b"\x00" * 12, b"Cofferix\x00"),
               minf)
    tkhd = full(b"tkhd", 0, 3, struct.pack(">IIIII", 0, 0, 1, 0, duration), b"\x00" * 8,
                struct.pack(">hhhH", 0, 0, 0, 0), matrix,
                struct.pack(">II", WIDTH << 16, HEIGHT << 16))
    mvhd = full(b"mvhd", 0, 0, struct.pack(">IIII", 0, 0, timescale, duration),
                struct.pack(">IH", 0x10000, 0x100), b"\x00" * 10, matrix, b"\x00" * 24,
                struct.pack(">I", 2))
    moov = box(b"moov", mvhd, box(b"trak", tkhd, mdia))
    pathlib.Path(__file__).with_name("Welcome.mp4").write_bytes(ftyp + mdat + moov)


if __name__ == "__main__":
    main()
