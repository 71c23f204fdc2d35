#!/usr/bin/env python3
"""Builds a script package (a zip archive) from source files.

usage: make_package.py OUTPUT BASE_DIR FILE...

Each FILE is stored under its path relative to BASE_DIR, deflated, with a
fixed timestamp so that the same sources always give the same bytes.
"""
import os
import sys
import zipfile


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    output, base, files = argv[0], argv[1], sorted(argv[2:])
    tmp = output + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for path in files:
            name = os.path.relpath(path, base).replace(os.sep, "/")
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                z.writestr(info, f.read())
    os.replace(tmp, output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
