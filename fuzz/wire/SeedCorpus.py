#!/usr/bin/env python3
"""Writes the byte vectors of the wire tests as a libFuzzer seed corpus: every
string literal of hexadecimal byte pairs ("08 96 01") in the test sources
becomes one file, named after its content.

    SeedCorpus.py TEST_DIR OUT_DIR
"""

import hashlib
import os
import pathlib
import re
import sys

HEX_LITERAL = re.compile(r'"((?:[0-9A-Fa-f]{2})(?: [0-9A-Fa-f]{2})*)"')


def byte_vectors(test_dir):
    for source in sorted(pathlib.Path(test_dir).rglob("*.cpp")):
        for match in HEX_LITERAL.finditer(source.read_text(encoding="utf-8")):
            yield bytes.fromhex(match.group(1))


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    os.makedirs(argv[2], exist_ok=True)
    count = 0
    for vector in set(byte_vectors(argv[1])):
        with open(os.path.join(argv[2], hashlib.sha1(vector).hexdigest()), "wb") as out:
            out.write(vector)
        count += 1
    print(f"{count} seeds from {argv[1]}")


if __name__ == "__main__":
    main(sys.argv)
