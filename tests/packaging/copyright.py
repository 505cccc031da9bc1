"""Reads a Debian copyright file with Debian's own parser of the machine-readable format and fails
unless it parses strictly, covers every file (Files: *), and gives every licence it names its text,
in its Files paragraph or in a License paragraph of its own.

    python3 copyright.py FILE
"""

import sys

from debian.copyright import Copyright

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def faults(path):
    with open(path, encoding="utf-8") as f:
        copyright = Copyright(f, strict=True)
    found = []
    if copyright.header.format != FORMAT:
        found.append(f"Format is {copyright.header.format!r}, not {FORMAT}")
    files = list(copyright.all_files_paragraphs())
    if not any("*" in p.files for p in files):
        found.append("no Files: * paragraph")
    standalone = {p.license.synopsis for p in copyright.all_license_paragraphs()}
    for p in files:
        license = p.license
        if not license.text.strip() and license.synopsis not in standalone:
            found.append(f"licence {license.synopsis!r} of {' '.join(p.files)} has no text")
    return found


if __name__ == "__main__":
    found = faults(sys.argv[1])
    for fault in found:
        print(f"{sys.argv[1]}: {fault}", file=sys.stderr)
    sys.exit(1 if found else 0)
