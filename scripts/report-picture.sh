#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/results-report.png: the first page of the results report of a small invented
# election, loaded with kt-import and written with kt-report (needs a build and poppler-utils).
# KT_LANG=hi or mr writes the report in that language; KT_PICTURE names the picture in docs/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KT_BUILD_DIR:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/tools/sampledb/kt-make-sample-db" --database election1.mdb --voters 0 --candidates 0 --booths 1 > /dev/null
{
  echo "Ward No,Booth No,City,Sl No,First Name,Last Name"
  for b in 1 2 3 4 5 6; do for v in 1 2 3; do echo "7,$b,Kolhapur,$v,Voter,$b-$v"; done; done
} > voters.csv
cat > candidates.csv <<'CSV'
WardNo,SlNo,FName,MName,LName,Code
7,1,Sunita,R,Patil,LAMP
7,2,Ganesh,,Kulkarni,KITE
7,3,Fatima,,Sheikh,BOAT
7,4,Joseph,M,Fernandes,DRUM
CSV
cat > results.csv <<'CSV'
Booth_No,Cand_No,Votes
1,1,412
1,2,388
1,3,145
1,4,97
2,1,301
2,2,356
2,3,203
2,4,88
3,1,275
3,2,190
3,3,260
3,4,121
4,1,333
4,2,298
4,3,178
4,4,64
5,1,0
5,2,0
5,3,0
5,4,0
CSV
"$build/tools/import/kt-import" --table VotersList voters.csv > /dev/null 2>&1
"$build/tools/import/kt-import" --table CandList candidates.csv > /dev/null 2>&1
"$build/tools/import/kt-import" --table ResultsList results.csv > /dev/null 2>&1
lang=()
[ -n "${KT_LANG:-}" ] && lang=(--lang "$KT_LANG")
"$build/tools/report/kt-report" "${lang[@]}" --pdf report.pdf > /dev/null 2>&1
pdftoppm -r 80 -png -f 1 -l 1 -singlefile report.pdf page
picture="${KT_PICTURE:-results-report.png}"
cp page.png "$root/docs/$picture"
echo "Wrote $root/docs/$picture"
