// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/resultsreadout.h"
#include "dataio/boothboard.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The election's own facts for the exports, from the database's ElectionInfo table where it
// gives them, otherwise from what the database shows (the day of the first collection, the
// machine's name) - each fact taken that way is named in `defaulted`.
struct ElectionFacts
{
    QString name;                 // ElectionName; default "Election (<database file>)"
    QString date;                 // ElectionDate, yyyy-mm-dd; default the first collection's day (UTC)
    QString type;                 // ElectionType, one of the results format's election types; default "general"
    QString issuer;               // Issuer; default this machine's name
    QString issuerAbbreviation;   // IssuerAbbreviation; default the issuer
    QString jurisdiction;         // Jurisdiction; default the election's name
    QString language;             // Language of the names; default "en"
    std::optional<bool> test;     // Test: 1/0, true/false, yes/no
    QStringList defaulted;

    static ElectionFacts from(const ResultsReadout &readout, const QDateTime &generated);
};

// The results as one NIST SP 1500-100 (version 2) ElectionReport: the jurisdiction, a
// ReportingUnit per ward (type "ward") and per booth (type "precinct"), a ReportingDevice per booth
// unit that the BoothUnits table names, a CandidateContest per ward with its candidates from
// CandList and their counts per booth ("precinct-level") or per ward ("summary-contest"). The
// status is "certified" once the returning officer has marked the results so, otherwise
// "unofficial-complete" when every booth VotersList expects has completed its collection and
// "unofficial-partial" before. Booths whose ward is not known (not in VotersList, or in two of its
// wards) cannot be put in a contest: they are left out and the report's Notes say which.
class NistResults
{
public:
    enum class Format {
        PrecinctLevel,
        SummaryContest
    };
    struct Options
    {
        Format format = Format::PrecinctLevel;
        QDateTime generated = QDateTime::currentDateTimeUtc();
        QString vendor;   // VendorApplicationId; default "Kestrun Terminal <version>"
        DistrictConflicts district;
    };

    NistResults(const ResultsReadout &readout, const Options &options);

    QString status() const { return m_status; }
    QStringList notes() const { return m_notes; }
    int wardCount() const { return int(m_wards.size()); }
    int boothCount() const { return m_boothUnits; }
    qint64 voteCountCount() const;

    // Write the report to path (JSON, or the XML of the format's XML schema); throw
    // OperationError naming the file. The file appears whole or not at all.
    void saveJson(const QString &path) const;
    void saveXml(const QString &path) const;

    static Format formatFromName(const QString &name, bool *ok);
    static QString formatName(Format format);
    // An id for the report's objects from a ward, booth or candidate key: letters and digits as
    // they are, every other character as "_" and its code, so distinct keys give distinct ids
    // that are also valid XML ids.
    static QString idPart(const QString &key);

private:
    struct Unit
    {
        QString id;
        QString type;   // ReportingUnitType
        QString otherType;
        QString name;
        QString number;
        QStringList composing;
        int subUnitsReported = -1;   // -1: not given
        int totalSubUnits = -1;
        qint64 votersRegistered = -1;
        QString countStatus;   // CountItemStatus of the total, empty: not given
    };
    struct Device
    {
        QString id;
        QString serial, manufacturer, model;
    };
    struct Candidate
    {
        QString id;
        QString ballotName;
        QString slNo;
        QString code;
    };
    struct Count
    {
        int unit = 0;   // index into m_units
        qint64 count = 0;
    };
    struct Selection
    {
        QString id;
        QString candidateId;
        QVector<Count> counts;
    };
    struct Contest
    {
        QString id;
        QString name;
        QString districtId;
        int subUnitsReported = 0;
        int totalSubUnits = 0;
        QList<Selection> selections;
    };

    void writeJson(class QIODevice &out) const;
    void writeXml(class QIODevice &out) const;

    ElectionFacts m_facts;
    Options m_options;
    QString m_status;
    QStringList m_notes;
    QList<Unit> m_units;   // the jurisdiction first, then the wards, then the booths
    QList<int> m_wards;    // indexes of the ward units
    int m_boothUnits = 0;
    QList<Device> m_devices;
    QList<Candidate> m_candidates;
    QList<Contest> m_contests;
};
