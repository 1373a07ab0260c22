#!/usr/bin/env python3
"""Checks the API reference's XML (make docs writes it beside the HTML)
for public names without a description, which Doxygen itself lets pass for
some kinds of members (destructors, deleted functions): every class,
namespace, public member, function, type and macro of the public headers
must have one.

    tools/check_api_docs.py BUILD/docs/xml
    tools/check_api_docs.py --doxygen DOXYGEN BUILD/Doxyfile BUILD/docs/xml

With --doxygen it makes the reference first, with that doxygen and that
configuration, which fails on any warning (the test suite's way).
"""
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def described(element):
    text = "".join("".join(element.find(part).itertext()) if element.find(part) is not None else ""
                   for part in ("briefdescription", "detaileddescription", "inbodydescription"))
    return text.strip() != ""


def main():
    args = sys.argv[1:]
    if len(args) == 4 and args[0] == "--doxygen":
        made = subprocess.run([args[1], args[2]], stdout=subprocess.DEVNULL)
        if made.returncode != 0:
            print("doxygen failed (its warnings above)")
            return 1
        args = args[3:]
    if len(args) != 1:
        sys.exit(__doc__)
    missing = []
    compounds = 0
    for path in sorted(Path(args[0]).glob("*.xml")):
        if path.name in ("index.xml", "Doxyfile.xml"):
            continue
        for compound in ElementTree.parse(path).getroot().iter("compounddef"):
            compounds += 1
            kind = compound.get("kind")
            name = compound.findtext("compoundname")
            # The standard library's namespace is only referred to.
            if name == "std":
                continue
            if kind in ("class", "struct", "namespace") and not described(compound):
                missing.append("%s %s" % (kind, name))
            if kind not in ("class", "struct", "namespace", "file"):
                continue
            for member in compound.iter("memberdef"):
                if member.get("prot") != "public" or described(member):
                    continue
                location = member.find("location")
                where = "%s:%s" % (location.get("file"), location.get("line")) if location is not None else ""
                missing.append("%s %s::%s (%s)" % (member.get("kind"), name, member.findtext("name"), where))
    # A folder with nothing in it would otherwise pass as a reference with
    # nothing undocumented.
    if compounds == 0:
        print("no API reference in %s (make docs writes it)" % args[0])
        return 1
    if missing:
        print("undocumented public names:\n  " + "\n  ".join(sorted(set(missing))))
        return 1
    print("API reference: every public name of the headers is described")
    return 0


if __name__ == "__main__":
    sys.exit(main())
