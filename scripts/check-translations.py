#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a catalogue of translations/ is behind the sources: lupdate is run over src/ and
# tools/ into copies of the catalogues (the catalogues themselves are left as they are), and each
# copy must then hold every text of the sources, each translated (no entry unfinished, no empty
# translation or plural form). Texts the sources no longer have are reported, not failed.
#   check-translations.py LUPDATE SOURCE_ROOT
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

lupdate, root = sys.argv[1], sys.argv[2]
catalogues = sorted(f for f in os.listdir(os.path.join(root, "translations")) if f.endswith(".ts"))
if not catalogues:
    sys.exit("no catalogue in translations/")
failed = False
with tempfile.TemporaryDirectory() as work:
    copies = []
    for name in catalogues:
        copy = os.path.join(work, name)
        shutil.copyfile(os.path.join(root, "translations", name), copy)
        copies.append(copy)
    subprocess.run([lupdate, "-silent", "-locations", "none", "-extensions", "cpp,h",
                    os.path.join(root, "src"), os.path.join(root, "tools"), "-ts"] + copies,
                   check=True, cwd=root)
    for copy in copies:
        name = os.path.basename(copy)
        problems, gone = [], 0
        for context in ET.parse(copy).getroot().iter("context"):
            ctx = context.findtext("name")
            for message in context.iter("message"):
                source = message.findtext("source")
                translation = message.find("translation")
                kind = translation.get("type") if translation is not None else "missing"
                if kind in ("obsolete", "vanished"):
                    gone += 1
                    continue
                forms = translation.findall("numerusform") if translation is not None else []
                texts = [f.text for f in forms] if message.get("numerus") == "yes" else [translation.text]
                if kind == "unfinished" or any(not (t or "").strip() for t in texts):
                    problems.append("%s: %r" % (ctx, source))
        if problems:
            failed = True
            print("%s: %d texts not translated (new in the sources, or unfinished):" % (name, len(problems)))
            for p in problems:
                print("  " + p)
            print("  (scripts/update-translations.sh brings them in; translate them, then build again)")
        else:
            print("%s: every text of the sources is translated" % name)
        if gone:
            print("%s: %d texts no longer in the sources (scripts/update-translations.sh drops them)" % (name, gone))
sys.exit(1 if failed else 0)
