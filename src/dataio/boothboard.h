// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/boothtrail.h"
#include "database/resultsreadout.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What the central results server says about this district's booths: the booths whose counts
// differ between hosts. Known only where a central server is configured and lets this host read
// its tally.
struct DistrictConflicts
{
    enum class Known {
        NotHere,       // no central server is configured on this host
        Unavailable,   // configured, but the tally could not be read (reason says why)
        Known
    };
    Known known = Known::NotHere;
    QString reason;
    QDateTime readAt;
    QHash<QString, QStringList> byBooth;   // booth key -> "candidate 2: host-a=10, host-b=12"

    // "not known here", "not known: <reason>", "read at 12:03:04"
    QString text() const;
    // What a reading of the central server's tally gave (booths by the text the units sent).
    static DistrictConflicts fromReading(bool ok, const QString &problem, const QHash<QString, QStringList> &byBooth);
};

// One row of the booth board: where a booth's collection stands.
struct BoothStatus
{
    // In the order of attention: the first states need it most.
    enum class State {
        DistrictConflict,   // the hosts' counts of the booth differ at the central server
        NegativeCount,      // a count in force is below 0
        PendingMark,        // a count was echoed and its acknowledgement never recorded
        Incomplete,         // the last collection stopped before its last cycle
        CollectedAgain,     // collected completely more than once
        InProgress,         // a collection is running (or, away from the window, has no end recorded)
        NotStarted,
        Complete,
    };

    QString key;            // the booth key (BoothTrail::keyOf)
    QVariant booth;         // as VotersList (or the trail) has it
    QString wardText;       // "7"; "7, 8" when VotersList puts the booth in two wards; empty when in none
    QVariant ward;          // the one ward, null otherwise
    bool expected = true;   // VotersList lists the booth
    State state = State::NotStarted;
    QString stateText;   // "incomplete (stopped at candidate 5)"
    QStringList notes;   // the reasons and flags, one each
    int collections = 0;
    QString startedUtc;   // the last collection's start and end (ISO, UTC); empty when none
    QString endedUtc;
    std::optional<qint64> total;   // the votes stored for the booth; none before a count is
    qint64 registered = 0;         // the voters VotersList registers at the booth
    bool overRegistered = false;   // more votes stored than voters registered
    bool counted = false;          // a count of the booth is stored
    bool in = false;               // its last collection ended after its last cycle

    // Sort rank: the state, with a count above the voters registered next after a negative count.
    int rank() const;
    // Complete (once or again) with no open flag: what the returning officer's step needs.
    bool settled() const;
    static QString stateName(State state);
};

// The booth board's logic: one row per booth that VotersList expects (by ward), with the state
// its audit trail, its stored counts, the collection running in the window and the district give
// it. Everything that decides a booth's state is in status(), in one place.
//
// It is loaded from a readout and then kept up to date row by row: apply() takes each audit row
// committed after the readout (rows it already holds are skipped), setLiveCollection() the
// collection the window runs now.
class BoothBoard
{
public:
    void load(const ResultsReadout &readout);
    bool loaded() const { return m_loaded; }

    // An audit row committed after the readout; returns the key of the booth it concerns (empty
    // when none: a row held already, or the certification).
    QString apply(const AuditRecord &row);
    // The window knows which collection runs (empty: none); without the window a collection with
    // no end recorded cannot be told from one the program ended in the middle of.
    void setLiveCollection(const QString &collectionId);
    void setLiveKnown(bool known) { m_liveKnown = known; }
    QString liveBoothKey() const;
    void setDistrict(const DistrictConflicts &district) { m_district = district; }
    const DistrictConflicts &district() const { return m_district; }

    bool hasTrail() const { return bool(m_trail); }
    const BoothTrail::Certification &certification() const;
    QString databaseName() const { return m_databaseName; }

    QStringList keys() const;   // every booth on the board (expected first), unsorted
    BoothStatus status(const QString &key) const;
    // Every row, most attention first, then by ward and booth.
    QList<BoothStatus> statuses() const;
    static bool before(const BoothStatus &a, const BoothStatus &b);

    struct Summary
    {
        int expected = 0;
        int in = 0;                // last collection complete
        int settled = 0;           // complete with no open flag
        QHash<int, int> byState;   // State -> booths
        int overRegistered = 0;
        QString text() const;   // "12 booths: 5 complete, 1 in progress, 6 not started; ..."
    };
    Summary summary() const;
    static Summary summarize(const QList<BoothStatus> &statuses);
    // Why the results cannot be certified now: one line per booth that stands in the way, and
    // the board-wide reasons (no trail, no booth). Empty when they can.
    QStringList certificationObstacles() const;

    // The board as plain text, one line per booth under a header, the summary last (kt-report).
    QString text() const;

    // The votes stored for a booth, by candidate key.
    QHash<QString, qint64> votesOf(const QString &key) const { return m_votes.value(key); }

private:
    struct Expected
    {
        QVariant booth;
        QStringList wards;   // ward texts, in order
        QVariant ward;       // the one ward
        qint64 registered = 0;
    };

    bool m_loaded = false;
    QString m_databaseName;
    QHash<QString, Expected> m_expected;
    QStringList m_order;                              // expected keys first, then the booths only the trail names
    QHash<QString, QHash<QString, qint64>> m_votes;   // booth key -> candidate key -> votes stored
    std::optional<BoothTrail> m_trail;
    QString m_liveCollection;
    bool m_liveKnown = false;
    DistrictConflicts m_district;
};
