#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings the catalogues of translations/ up to date with the sources: new texts come in marked
# unfinished (to be translated), texts no longer in the sources go. Run after changing a text
# that the operator reads; scripts/check-translations.sh (a test) fails until every new text is
# translated in every catalogue.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lupdate="$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)"
cd "$root"
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h src tools -ts translations/kestrun-terminal_hi.ts translations/kestrun-terminal_mr.ts
