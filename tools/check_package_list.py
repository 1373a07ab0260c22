#!/usr/bin/env python3
"""Checks that every command CI and the README run comes from a package of
tools/debian-packages.txt, from one that such a package depends on, or from
one that every Debian system has (Essential or of priority required), so
that the install line is enough on a fresh system.

The commands are those that begin a shell command in .ci/run, in the
scripts and Makefile recipes it runs, and in the shell blocks of the README and docs/*.md,
and those that the build calls without a script naming them (BUILD_TOOLS).
Run where the listed packages are installed (CI runs it right after
tools/install_packages.sh): a command is traced to its package through
dpkg's file lists, along its chain of symbolic links (alternatives).
"""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Shell text whose commands count: what CI runs, and what the README tells
# a person to run.
SCRIPTS = [".ci/run", "Makefile", *sorted(str(p.relative_to(ROOT)) for p in ROOT.glob("tools/*.sh")),
           *sorted(str(p.relative_to(ROOT)) for p in ROOT.glob("fuzz/*.sh"))]
# The README and the pages under docs/ beside it.
READMES = ["README.md", *sorted(str(p.relative_to(ROOT)) for p in ROOT.glob("docs/*.md"))]

# Called by CMake, CPack, the tests or the fuzzer rather than by a script.
BUILD_TOOLS = {
    "c++": "the default C++ compiler of the presets",
    "clang++": "the fuzz preset's compiler",
    "x86_64-w64-mingw32-g++-posix": "the Windows toolchain file's compiler",
    "x86_64-w64-mingw32-windres": "the Windows toolchain file's resource compiler",
    "ninja": "the presets' generator",
    "clang-tidy": "tools/run_clang_tidy.sh, through xargs",
    "ld": "the linker",
    "strip": "CPack's stripping of the packaged programs and libraries",
    "objdump": "CPack's and dpkg-shlibdeps' reading of the binaries",
    "file": "CPack's DEB generator, which asks each file's type",
    "dpkg-shlibdeps": "the .deb's dependency list",
    "wine": "the Windows tests", "wineserver": "the Windows tests", "wineboot": "the Windows tests",
    "llvm-symbolizer": "readable fuzz and sanitizer reports",
    "setpriv": "the unreadable-file tests, run as another user",
    "doxygen": "make docs, the API reference, through the docs target",
}
# Only the install script asks for it, and only for a caller that is not
# root and so has it.
NOT_NEEDED = {"sudo"}

KEYWORDS = {"if", "then", "else", "elif", "fi", "do", "done", "while", "until", "for", "in", "case", "esac",
            "!", "{", "}", "exec", "time", "command", "function", "[[", "]]", "select"}


def listed_packages():
    text = (ROOT / "tools/debian-packages.txt").read_text()
    return {word for line in text.splitlines() for word in line.split("#", 1)[0].split()}


def shell_lines(path):
    """The lines of shell in a file: the whole of a script, the recipes of a
    Makefile, the unlabelled or sh/bash fenced blocks of a Markdown file."""
    lines = (ROOT / path).read_text().splitlines()
    if path.endswith(".md"):
        inside, shell = False, False
        for number, line in enumerate(lines, 1):
            if line.startswith("```"):
                if not inside:
                    shell = line.strip("`").strip() in ("", "sh", "bash", "shell")
                inside = not inside
            elif inside and shell:
                yield number, line
    elif path == "Makefile":
        for number, line in enumerate(lines, 1):
            if line.startswith("\t"):
                yield number, line.strip().lstrip("@-")
    else:
        yield from enumerate(lines, 1)


def command_words(line):
    """The words that stand where a command does."""
    line = re.sub(r"'[^']*'", "''", line)  # single quotes hold patterns, not commands
    line = re.sub(r"(^|\s)#.*", "", line)
    words = []
    for segment in re.split(r"\$\(|<\(|>\(|&&|\|\||[;|&()`]", line):
        tokens = segment.split()
        while tokens and (tokens[0] in KEYWORDS or re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", tokens[0])):
            tokens.pop(0)
        if tokens:
            word = tokens[0].strip('"')
            if re.fullmatch(r"[A-Za-z0-9_.+-]+", word):
                words.append(word)
    return words


def owners():
    """Path -> package, from dpkg's file lists."""
    owner = {}
    info = Path("/var/lib/dpkg/info")
    for listing in info.glob("*.list"):
        package = listing.stem.split(":")[0]
        for path in listing.read_text(errors="replace").splitlines():
            owner.setdefault(path, package)
    return owner


def installed_fields():
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Essential}\t${Priority}\t${Depends}, ${Pre-Depends}\t${Provides}\n"],
                         check=True, capture_output=True, text=True).stdout
    fields = {}
    for row in out.splitlines():
        name, essential, priority, depends, provides = row.split("\t")
        fields[name] = (essential == "yes" or priority == "required",
                        [alt.strip().split()[0].split(":")[0] for group in depends.split(",") for alt in group.split("|")
                         if alt.strip()],
                        [p.strip().split()[0] for p in provides.split(",") if p.strip()])
    return fields


def provided_closure(roots, fields):
    """The packages the roots bring: themselves and what they depend on."""
    providers = {}
    for name, (_, _, provides) in fields.items():
        for virtual in provides:
            providers.setdefault(virtual, []).append(name)
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        if name in fields:
            todo.extend(fields[name][1])
        todo.extend(providers.get(name, []))
    return seen


# Where Debian's packages put commands; what else a PATH holds (/usr/local,
# a user's own) is not on a fresh system.
SYSTEM_PATH = "/usr/sbin:/usr/bin:/sbin:/bin"


def package_of(command, owner):
    path = shutil.which(command, path=SYSTEM_PATH)
    if path is None:
        return None, None
    for _ in range(10):  # along the chain of links, the first file a package owns
        for candidate in (path, re.sub(r"^/usr/", "/", path), "/usr" + path):
            if candidate in owner:
                return path, owner[candidate]
        if not os.path.islink(path):
            break
        path = os.path.join(os.path.dirname(path), os.readlink(path))
    return path, None


def main():
    owner = owners()
    fields = installed_fields()
    listed = listed_packages()
    brought = provided_closure(listed, fields)
    everywhere = provided_closure({name for name, (base, _, _) in fields.items() if base}, fields)

    uses = {name: [why] for name, why in BUILD_TOOLS.items()}
    builtins = set(subprocess.run(["bash", "-c", "compgen -b; compgen -k"], check=True, capture_output=True,
                                  text=True).stdout.split())
    for path in [*SCRIPTS, *READMES]:
        for number, line in shell_lines(path):
            for word in command_words(line):
                if word not in builtins:
                    uses.setdefault(word, []).append(f"{path}:{number}")

    problems, checked = [], 0
    for command, where in sorted(uses.items()):
        if command in NOT_NEEDED:
            continue
        path, package = package_of(command, owner)
        if path is None:
            # A word in a command's place that is no installed command: a
            # build tool must be there, a script's word may be a local
            # script or no command at all.
            if command in BUILD_TOOLS:
                problems.append(f"{command} ({where[0]}): not installed")
            continue
        checked += 1
        if package is None:
            problems.append(f"{command} ({path}, {where[0]}): no package owns it")
        elif package not in brought and package not in everywhere:
            problems.append(f"{command} ({where[0]}): from {package}, which tools/debian-packages.txt does not bring")
    # The README's install line names packages of the list, so that the two
    # do not drift apart (the list says what each is for).
    for path in READMES:
        for number, line in shell_lines(path):
            for words in re.findall(r"apt-get install((?:\s+[^\s;&|]+)+)", line):
                for package in words.split():
                    if not package.startswith("-") and package not in listed:
                        problems.append(f"{package} ({path}:{number}): installed there, not in tools/debian-packages.txt")
    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"package list: the {checked} commands of CI and the README come from listed or base packages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
