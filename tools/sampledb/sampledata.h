// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Writes a sample election database: VotersList, CandList and ResultsList filled with invented
// but realistic data, the same for the same options, with the optional ElectionInfo (the sample
// is marked as a test election) and BoothUnits (one unit per booth) tables.
//
// The first rows of VotersList and CandList are fixed records that exercise the reply widths:
//   row 1  ordinary short values (the voter has ward number 7)
//   row 2  every padded field exactly as long as its reply width
//   row 3  every padded field longer than its reply width (ward 100, age 1000, sex "Male"...)
//   row 4  an empty middle name
//   row 5  NULL in one column: the voter's MName, the candidate's Address2
// The rest is generated. With fewer rows asked for, only that many of these are written.
struct SampleOptions
{
    int voters = 1000;
    int candidates = 8;
    int booths = 12;
    quint32 seed = 1;
    bool overwrite = false;   // replace an existing file; otherwise leave it alone
};

namespace SampleRows {
constexpr int Ordinary = 1;
constexpr int ExactWidth = 2;
constexpr int OverWidth = 3;
constexpr int EmptyMiddleName = 4;
constexpr int NullValue = 5;
}   // namespace SampleRows

enum class SampleResult {
    Written,
    AlreadyExists,
    Failed
};

// Builds the file under a temporary name beside the target and renames it into place, so a failed
// run never leaves a half-written database under the real name. An existing file is replaced only
// with opts.overwrite. On Failed, *error (when given) says why.
SampleResult writeSampleDatabase(const QString &path, const SampleOptions &opts, QString *error = nullptr);
