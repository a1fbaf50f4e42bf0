// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/controls.h"

#include <QList>
#include <QString>
#include <QStringList>

// What makes the voter exchange and the candidate exchange differ, held as data. One engine
// (ExchangeEngine) runs either; nothing else in the program knows the codes.
struct ExchangeProfile
{
    // How a reply is padded with spaces.
    enum class Padding {
        Width,         // up to `width` characters in all (none when the value is as long or longer)
        ValueLength,   // as many spaces as the value has characters ("$11", "$12")
        None,          // no spaces
    };

    // Where the plain value of a request is shown before the reply is framed.
    enum class Display {
        Nothing,
        TextBox,        // the text of header box `box`
        NewRecordRow,   // a new row of the grid, its column 0 ("$04")
        GridColumn,     // column `gridColumn` of the grid's current row
    };

    struct Request
    {
        QString code;       // "$05"
        int ordinal = -1;   // column of the current record; -1: the value is the text of `sourceBox`
        HeaderBox sourceBox = HeaderBox::Seats;   // header box read for the value, when ordinal is -1
        Padding padding = Padding::Width;
        int width = 0;
        Display display = Display::Nothing;
        HeaderBox box = HeaderBox::WardNo;       // for Display::TextBox
        int gridColumn = 0;                      // for Display::NewRecordRow (0) and Display::GridColumn
        bool setsRecordEnd = false;              // stores its code in recordEndCode after the reply went out
        bool yields = false;                     // lets pending events run once before the reply is written
        bool guarded = false;                    // every step attempted; the rest of the notification ignores errors
        bool noRecordEndsNotification = false;   // no current record: end the notification at once
    };

    QString name;   // "voters", "candidates"
    QList<Request> requests;
    QString closingCode;         // the request whose verified echo ends a record
    bool showVerified = false;   // show verifiedPrefix + echo for a verified echo
    QString verifiedPrefix;
    QString failedPrefix;   // shown before an echo that fails
    QString moreMarker;     // after "$OK" CR when another record follows
    QString lastMarker;     // after "$OK" CR when the table is exhausted
    // A timer whose interval is set at each record end (interval 0: none).
    WindowTimer recordEndTimer = WindowTimer::ConnectClock;
    int recordEndTimerInterval = 0;
    int columnCount = 0;   // columns of the exchange's grid
    QStringList gridHeaders;
    // Columns of the record written into spare grid columns of each new record row, so that the
    // row shows them too (the voters' ward and booth).
    struct RowExtra
    {
        int ordinal;
        int gridColumn;
    };
    QList<RowExtra> rowExtras;

    // The request that the line is, compared whole and case-sensitively; nullptr for an echo.
    const Request *request(const QString &line) const;

    // The two exchanges.
    static const ExchangeProfile &voters();       // ExchangeMode::Voters, VotersList, flxVoters
    static const ExchangeProfile &candidates();   // ExchangeMode::Candidates, CandList, flxCand

    // Grid header texts by column (row 0 of the grids).
    static QStringList votersHeaders();       // flxVoters: 12 columns; ward and booth in 9 and 10, 11 without header
    static QStringList candidatesHeaders();   // flxCand: 10 columns
    static QStringList resultsHeaders();      // flxRes: "Candidate 1" to "Candidate 64"
};
