#!/usr/bin/env python3
"""Holds packaging/third-party-notices to what the packaged programs are made of. For each program
it reads the build's link command (run once more with the linker's --trace, into a temporary
file) and the headers each of its objects was compiled from (ninja's dependency log), and finds
the Debian package of every file from outside the project. Each such package must be a listed
component's (and that component must name the program) or a System one; each component must
be reached by a program it names, so that no notice is shipped for what the programs no longer
contain. Shared libraries are left out: they are not shipped, the package depends on them.

Usage: notices_cover_links.py LIST BUILD-FOLDER PROGRAM... (programs as paths in the build folder)
"""
import fnmatch
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "packaging"))
from notices import paragraphs  # noqa: E402

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))


def ninja(build, *args):
    return subprocess.run(["ninja", "-C", build, *args], capture_output=True, text=True, check=True).stdout


def linked_files(build, program, commands):
    """The files the program's link command reads, from the linker's trace."""
    link = commands[-1]
    with tempfile.TemporaryDirectory() as work:
        relinked = link.replace(f" -o {program} ", f" -o {work}/program -Wl,--strip-debug -Wl,--trace ", 1)
        if relinked == link:
            sys.exit(f"the link command of {program} does not name it: {link}")
        run = subprocess.run(relinked, shell=True, cwd=build, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"linking {program} again failed:\n{run.stderr}")
    files = set()
    for line in run.stdout.splitlines():
        path = re.sub(r"^\((.*)\).*$", r"\1", line.strip())  # "(archive)member" names the archive
        if path and not re.search(r"\.so(\.[0-9]+)*$|\.dll(\.a)?$", path):
            files.add(os.path.realpath(os.path.join(build, path)))
    return files


def header_files(build, commands):
    """The headers every object the program's commands compile was made from."""
    objects = [m.group(1) for c in commands if " -c " in c for m in [re.search(r" -o (\S+)", c)] if m]
    headers = set()
    for line in ninja(build, "-t", "deps", *objects).splitlines():
        if line.startswith("    "):
            headers.add(os.path.realpath(os.path.join(build, line.strip())))
    return headers


def debian_packages(paths):
    """The Debian package of each path; None for the project's own files."""
    owners, unknown = {}, []
    for path in paths:
        if path.startswith(SOURCE + os.sep):
            owners[path] = None
        else:
            unknown.append(path)
    # One look-up for all (dpkg -S takes seconds): the C library's files are listed under /lib
    # as well as /usr/lib.
    queries = unknown + [p.removeprefix("/usr") for p in unknown if p.startswith("/usr/")]
    found = subprocess.run(["dpkg", "-S", *queries], capture_output=True, text=True).stdout if queries else ""
    listed = {}
    for line in found.splitlines():
        package, _, path = line.partition(": ")
        listed[path] = package.split(",")[0].split(":")[0]  # without its architecture
    for path in unknown:
        owners[path] = listed.get(path) or listed.get(path.removeprefix("/usr")) or "(no Debian package)"
    return owners


def main():
    list_path, build, *programs = sys.argv[1:]
    build = os.path.realpath(build)
    entries = paragraphs(list_path)
    components = [e for e in entries if "Component" in e]
    system = {p for e in entries if "System" in e for p in e["System"].split()}
    copied = {e["CMake-Package"]: e for e in components if "CMake-Package" in e}
    reached, faults = set(), []
    for program in programs:
        name = os.path.basename(program)
        commands = ninja(build, "-t", "commands", program).splitlines()
        linked = linked_files(build, program, commands)
        headers = header_files(build, commands)
        for path, package in sorted(debian_packages(linked | headers).items()):
            copy = re.match(re.escape(os.path.join(build, "package-headers")) + r"/([^/]+)/", path)
            if copy:  # a cross-build's copy of a header-only library
                package = f"the CMake package {copy.group(1)}"
                owners = [copied[copy.group(1)]] if copy.group(1) in copied else []
            elif package is None or package in system:
                continue
            else:
                owners = [c for c in components if package in c["Debian-Package"].split() and
                          (path not in linked or "Linked-Files" not in c or
                           any(fnmatch.fnmatch(os.path.basename(path), g) for g in c["Linked-Files"].split()))]
            if not owners:
                faults.append(f"{name}: {package} (for example {path}) is in no component and no System paragraph")
            for c in owners:
                if name in c["Programs"].split():
                    reached.add((c["Component"], name))
                else:
                    faults.append(f"{name}: {path} is {c['Component']}'s, whose Programs do not name {name}")
    for c in components:
        for name in c["Programs"].split():
            if any(os.path.basename(p) == name for p in programs) and (c["Component"], name) not in reached:
                faults.append(f"{c['Component']}: listed for {name}, which contains nothing of it")
    shown = set()
    for fault in faults:
        if fault.split(" (for example")[0] not in shown:
            shown.add(fault.split(" (for example")[0])
            print(fault)
    if not faults:
        print(f"{list_path}: every component of {', '.join(map(os.path.basename, programs))} listed, and no other")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
