#!/usr/bin/env python3
"""Prints every character the plug-in can draw with its embedded fonts.

The set is: the characters of every string literal in the given source folders,
printable ASCII (typed values, numbers), and the punctuation, digit and symbol forms
the UI kit and the value parser deal with. The font subsets are cut to this set, so
it must be collected again whenever a text changes.
"""

import pathlib
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".mm"}

# Forms drawn or accepted beyond the literals: Latin-1, typographic punctuation,
# arrows and maths signs for numbers and units, and the Japanese punctuation and
# full-width ASCII forms a Japanese keyboard types into a value box.
EXTRA_RANGES = [
    (0x0020, 0x007E),
    (0x00A0, 0x00FF),
    (0x2010, 0x2015),
    (0x2018, 0x201A),
    (0x201C, 0x201E),
    (0x2020, 0x2022),
    (0x2026, 0x2026),
    (0x2030, 0x2030),
    (0x2032, 0x2033),
    (0x2039, 0x203A),
    (0x20AC, 0x20AC),
    (0x2122, 0x2122),
    (0x2190, 0x2195),
    (0x2212, 0x2212),
    (0x2215, 0x2215),
    (0x221E, 0x221E),
    (0x2248, 0x2248),
    (0x2260, 0x2260),
    (0x2264, 0x2265),
    (0x3000, 0x3003),
    (0x3008, 0x3011),
    (0x301C, 0x301C),
    (0x30FB, 0x30FC),
    (0xFF01, 0xFF5E),
]

SIMPLE_ESCAPES = {
    "n": 0x0A, "t": 0x09, "r": 0x0D, "a": 0x07, "b": 0x08, "f": 0x0C, "v": 0x0B,
    "\\": 0x5C, "'": 0x27, '"': 0x22, "?": 0x3F,
}


def decode_escapes(body):
    """Turns the inside of an ordinary C++ string literal into its UTF-8 bytes."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode("utf-8")
            i += 1
            continue
        i += 1
        if i >= len(body):
            break
        e = body[i]
        if e in SIMPLE_ESCAPES:
            out.append(SIMPLE_ESCAPES[e])
            i += 1
        elif e == "x":
            j = i + 1
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            if j > i + 1:
                out.append(int(body[i + 1:j], 16) & 0xFF)
            i = j
        elif e in "uU":
            n = 4 if e == "u" else 8
            digits = body[i + 1:i + 1 + n]
            try:
                out += chr(int(digits, 16)).encode("utf-8")
            except ValueError:
                pass
            i += 1 + n
        elif e in "01234567":
            j = i
            while j < len(body) and j < i + 3 and body[j] in "01234567":
                j += 1
            out.append(int(body[i:j], 8) & 0xFF)
            i = j
        else:
            out += e.encode("utf-8")
            i += 1
    return bytes(out)


def string_literals(text):
    """Yields the decoded text of every string literal, skipping comments and character literals."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif c == "'":
            # A digit separator (1'000) is not a character literal.
            if i > 0 and (text[i - 1].isalnum()) and text[i - 1] not in "uUL8":
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            prefix_start = i
            while prefix_start > 0 and (text[prefix_start - 1].isalnum() or text[prefix_start - 1] == "_"):
                prefix_start -= 1
            prefix = text[prefix_start:i]
            if prefix.endswith("R"):
                open_paren = text.find("(", i + 1)
                delimiter = text[i + 1:open_paren]
                close = text.find(")" + delimiter + '"', open_paren + 1)
                if open_paren < 0 or close < 0:
                    return
                yield text[open_paren + 1:close]
                i = close + len(delimiter) + 2
            else:
                j = i + 1
                while j < n and text[j] != '"' and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                yield decode_escapes(text[i + 1:j]).decode("utf-8", errors="ignore")
                i = j + 1
        else:
            i += 1


def main(folders):
    chars = set()
    for first, last in EXTRA_RANGES:
        chars.update(chr(code) for code in range(first, last + 1))

    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                for literal in string_literals(path.read_text(encoding="utf-8", errors="ignore")):
                    chars.update(ch for ch in literal if ch.isprintable() or ch == "\u3000")

    sys.stdout.write("".join(sorted(chars)) + "\n")


if __name__ == "__main__":
    main(sys.argv[1:] or ["src"])
