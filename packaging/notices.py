#!/usr/bin/env python3
"""Writes the notices the packages ship from packaging/third-party-notices: the Debian package's
copyright file (machine-readable format 1.0: the project's own notice, then a paragraph per
component of the Linux programs) and THIRD-PARTY-NOTICES.txt for the Windows programs.

Usage: notices.py debian-copyright LIST PROJECT-NOTICE OUT
       notices.py windows LIST VERSION OUT
"""
import re
import sys

FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def paragraphs(path):
    """The list's paragraphs, each a dict of field to value (continuation lines joined by \\n,
    each still with its leading space); comment lines left out."""
    result, current, field = [], {}, None
    for line in open(path, encoding="utf-8").read().splitlines():
        if line.startswith("#"):
            continue
        if not line.strip():
            if current:
                result.append(current)
            current, field = {}, None
        elif line[0] in " \t":
            current[field] += "\n" + line
        else:
            field, _, value = line.partition(":")
            current[field] = value.strip()
    if current:
        result.append(current)
    return result


def components(path, windows):
    """The components shipped in the Windows programs, or in the Linux ones."""
    return [p for p in paragraphs(path) if "Component" in p and
            any(program.endswith(".exe") == windows for program in p["Programs"].split())]


def field_lines(value):
    """A field's value: its first line and its continuation lines, without the leading space."""
    first, *rest = value.split("\n")
    return [first] + [line[1:] for line in rest]


def debian_copyright(list_path, notice_path, out):
    notice = open(notice_path, encoding="utf-8").read().strip("\n").split("\n")
    holder = next(re.match(r"Copyright \(C\) (.*?)\.?$", line).group(1)
                  for line in notice if line.startswith("Copyright (C) "))
    text = [f"Format: {FORMAT}", f"Upstream-Name: {notice[0]}", "",
            "Files: *", f"Copyright: {holder}", "License: all-rights-reserved"]
    text += [" " + line if line.strip() else " ." for line in notice]
    for c in components(list_path, windows=False):
        text += ["", f"Files: {c['Files']}"]
        text += [f"{name}: {c[name]}" for name in ("Copyright", "License", "Comment") if name in c]
    open(out, "w", encoding="utf-8").write("\n".join(text) + "\n")


def windows_notices(list_path, version, out):
    rule = "=" * 76
    text = [f"Flash Updater {version}: third-party notices", "",
            "The Windows programs contain the following work of others, each under the terms",
            "given with it.", ""]
    for c in components(list_path, windows=True):
        license_name, *license_text = field_lines(c["License"])
        programs = [program for program in c["Programs"].split() if program.endswith(".exe")]
        text += [rule, c["Component"], f"in {', '.join(programs)}", rule, ""]
        text += ["Copyright " + line.strip() for line in field_lines(c["Copyright"])]
        text += ["", f"License: {license_name}", ""]
        text += ["" if line == "." else line for line in license_text]
        text += [""]
    open(out, "w", encoding="utf-8", newline="\r\n").write("\n".join(text))


def main():
    command, *args = sys.argv[1:]
    if command == "debian-copyright" and len(args) == 3:
        debian_copyright(*args)
    elif command == "windows" and len(args) == 3:
        windows_notices(*args)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
