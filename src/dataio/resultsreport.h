// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/resultsreadout.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The stored results arranged for the report: per ward its candidates (from CandList), its booths
// (from VotersList) with the counts of ResultsList, the totals, and what is still missing.
//
// A booth belongs to the ward VotersList gives it. A booth that VotersList does not list, or lists
// in two or more wards, is shown in a last section of its own ("ward not known"), never guessed.
// A booth counts as not yet collected when none of its counts is stored: with the audit trail,
// when the trail has no stored count for it; without it, when none of its ResultsList rows holds a
// count other than 0 (a count of 0 cannot be told from a row never written then).
struct ResultsReport
{
    struct Candidate
    {
        QVariant number;   // Cand_No / SlNo
        QString name;      // FName MName LName; empty when CandList does not list it
        QString code;
        bool listed = true;   // in CandList for this ward
        qint64 total = 0;
    };
    struct Booth
    {
        QVariant number;
        QList<QVariant> counts;       // per candidate: the stored votes, null when there is none
        QList<bool> unacknowledged;   // per candidate: echoed to the unit, its "$OK" not recorded
        qint64 total = 0;
        bool collected = false;
        bool lastCollectionIncomplete = false;
        // Collected again after a completed collection: "collected again at 12:07; 3 counts
        // differ from 11:52"; empty otherwise.
        QString collectedAgain;
    };
    struct Ward
    {
        QVariant number;   // null for the section of booths whose ward is not known
        QString title;     // "Ward 7", "Ward not known"
        QString note;      // why booths are in the "not known" section
        QString shownTitle, shownNote;   // the two in the operator's language, for the report
        QList<Candidate> candidates;
        QList<Booth> booths;
        qint64 total = 0;

        QList<QVariant> notCollected() const;
        QList<QVariant> incomplete() const;
        QStringList unacknowledged() const;   // "booth 4, candidate 2"
        QStringList negative() const;         // "booth 4, candidate 2: -5"
        QStringList collectedAgain() const;   // "booth 4: collected again at ..."
    };

    QString databaseName;
    QDateTime generated;
    bool auditTrail = false;
    QByteArray checkpoint;   // the latest checkpoint of the audit trail the host signed; empty: none
    QList<Ward> wards;
    // The returning officer's step, as the audit trail last recorded it.
    BoothTrail::Certification certification;
    // "Results certified at ... (returning officer: ...; second person: ...)" or "Unofficial results".
    QString statusLine() const;

    // Without the CSV rows (the exports that do not need them), csvRows() is only the header.
    static ResultsReport build(const ResultsReadout &readout, const QDateTime &now = QDateTime::currentDateTime(),
                               bool withCsvRows = true);

    // The raw results for a spreadsheet: a header row, then one row per ResultsList row in booth
    // and candidate order: booth, candidate number, candidate name, votes.
    QList<QStringList> csvRows() const { return m_csvRows; }
    // Writes csvRows() to path (UTF-8, comma); throws OperationError.
    void saveCsv(const QString &path) const;

    static QString keyOf(const QVariant &value);   // "12" for 12, "12", " 012 "; other texts trimmed
    static QString textOf(const QVariant &value);

private:
    QList<QStringList> m_csvRows;
};
