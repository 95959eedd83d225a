#!/usr/bin/env python3
"""Writes Guide.pdf, the one-page guide copied into a new user's Intro locker."""
import pathlib

LINES = [
    (20, "Welcome to Cofferix"),
    (12, ""),
    (12, "Cofferix keeps your files in encrypted lockers. A locker is a folder whose"),
    (12, "content exists on disk only encrypted. Unlocked, it is mounted as a volume,"),
    (12, "so every program sees and edits the plain files."),
    (12, ""),
    (14, "Your first lockers"),
    (12, "Personal is a cloud locker: it is kept in step with the Cofferix cloud."),
    (12, "Intro is a local locker in the Cofferix folder of your home folder."),
    (12, ""),
    (14, "Working with lockers"),
    (12, "- Click a locker in the window's list to open it; its volume opens in your"),
    (12, "  file manager. Files you put there are encrypted as they are written."),
    (12, "- New Locker... makes another locker, in the cloud or in a folder you choose."),
    (12, "- Lock closes every locker. Your master password opens them again."),
    (12, ""),
    (14, "On Linux"),
    (12, "Lockers are mounted through FUSE. Cofferix needs the fuse3 package and"),
    (12, "access to /dev/fuse; your distribution installs both with it."),
]


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def main():
    parts = ["BT", "/F1 12 Tf", "72 760 Td"]
    for size, text in LINES:
        parts.append(f"/F1 {size} Tf")
        parts.append(f"({escape(text)}) Tj")
        parts.append(f"0 -{size + 8} Td")
    parts.append("ET")
    stream = "\n".join(parts).encode("latin-1")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
        b"/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        b"<< /Length %d >>\nstream\n" % len(stream) + stream + b"\nendstream",
    ]
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    pathlib.Path(__file__).with_name("Guide.pdf").write_bytes(bytes(out))


if __name__ == "__main__":
    main()
