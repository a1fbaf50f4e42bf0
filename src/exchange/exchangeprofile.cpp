// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/exchangeprofile.h"

namespace {

using P = ExchangeProfile;
using Pad = P::Padding;
using Show = P::Display;

// Builds a request answered from the current record: an ordinal of 0 or more is what sends the
// engine to the recordset instead of a header box. The box counts only for Show::TextBox and
// gridColumn only for Show::GridColumn, so the defaults stand in where a row has no use for them.
P::Request column(const char *code, int ordinal, Pad padding, int width, Show display, int gridColumn = 0,
                  HeaderBox box = HeaderBox::WardNo)
{
    P::Request r;
    r.code = QLatin1String(code);
    r.ordinal = ordinal;
    r.padding = padding;
    r.width = width;
    r.display = display;
    r.gridColumn = gridColumn;
    r.box = box;
    return r;
}

// The ordinal stays -1, which makes the engine take the value from sourceBox. With
// Pad::ValueLength the width is ignored: a box text of "12" goes out as "$12" and two spaces.
P::Request fromBox(const char *code, HeaderBox sourceBox)
{
    P::Request r;
    r.code = QLatin1String(code);
    r.sourceBox = sourceBox;
    r.padding = Pad::ValueLength;
    r.display = Show::Nothing;
    return r;
}

// Ordinals 0 to 2 fill header boxes; from "$04" on, the grid column is the ordinal less 3, so
// "$0C" with ordinal 11 lands in column 8.
P makeVoters()
{
    P p;
    p.name = QStringLiteral("voters");
    p.requests = {
        column("$01", 0, Pad::Width, 2, Show::TextBox, 0, HeaderBox::WardNo),
        column("$02", 1, Pad::Width, 2, Show::TextBox, 0, HeaderBox::Booth),
        column("$03", 2, Pad::Width, 15, Show::TextBox, 0, HeaderBox::City),
        column("$04", 3, Pad::Width, 4, Show::NewRecordRow, 0),
        column("$05", 4, Pad::Width, 15, Show::GridColumn, 1),
        column("$06", 5, Pad::Width, 15, Show::GridColumn, 2),
        column("$07", 6, Pad::Width, 15, Show::GridColumn, 3),
        column("$08", 7, Pad::Width, 1, Show::GridColumn, 4),
        column("$09", 8, Pad::Width, 3, Show::GridColumn, 5),
        column("$0A", 9, Pad::None, 0, Show::GridColumn, 6),
        column("$0B", 10, Pad::Width, 27, Show::GridColumn, 7),
        column("$0C", 11, Pad::Width, 27, Show::GridColumn, 8),
        fromBox("$11", HeaderBox::Seats),
        fromBox("$12", HeaderBox::Candidates),
    };
    // The flags are matched by code, not by position, so rows can be reordered freely, but a code
    // changed in the table must be changed here too.
    for (P::Request &r : p.requests) {
        // Both codes overwrite the same pending mark, and only "$0B" equals closingCode: a
        // verified echo while "$0C" is pending leaves the record open.
        r.setsRecordEnd = r.code == QLatin1String("$0B") || r.code == QLatin1String("$0C");
        r.yields = r.code == QLatin1String("$01") || r.code == QLatin1String("$11") || r.code == QLatin1String("$12");
        r.guarded = r.code == QLatin1String("$04") || r.code == QLatin1String("$05");
        r.noRecordEndsNotification = r.code == QLatin1String("$05");
    }
    p.closingCode = QStringLiteral("$0B");
    p.showVerified = true;
    p.verifiedPrefix = QStringLiteral("Verified ");
    p.failedPrefix = QStringLiteral(" Not Verified ");
    p.moreMarker = QStringLiteral("$$$");
    p.lastMarker = QStringLiteral("###");
    p.recordEndTimer = WindowTimer::ConnectClock;
    p.recordEndTimerInterval = 2000;
    p.gridHeaders = P::votersHeaders();
    // Taken from the headers, so the empty last one counts as well: 12 columns.
    p.columnCount = int(p.gridHeaders.size());
    // Each voter row shows its ward and booth in the grid's spare columns.
    p.rowExtras = {{0, 9}, {1, 10}};
    return p;
}

// There are no booth and city columns here, so the grid column is the ordinal less 1. No request
// yields or is guarded, so a failing step ends the handling of its line.
P makeCandidates()
{
    P p;
    p.name = QStringLiteral("candidates");
    p.requests = {
        column("$01", 0, Pad::Width, 2, Show::TextBox, 0, HeaderBox::WardNo),
        column("$04", 1, Pad::Width, 4, Show::NewRecordRow, 0),
        column("$05", 2, Pad::Width, 15, Show::GridColumn, 1),
        column("$06", 3, Pad::Width, 15, Show::GridColumn, 2),
        column("$07", 4, Pad::Width, 15, Show::GridColumn, 3),
        column("$08", 5, Pad::Width, 1, Show::GridColumn, 4),
        column("$09", 6, Pad::Width, 3, Show::GridColumn, 5),
        column("$0A", 7, Pad::None, 0, Show::GridColumn, 6),
        column("$0B", 8, Pad::Width, 29, Show::GridColumn, 7),
        column("$0C", 9, Pad::Width, 29, Show::GridColumn, 8),
        column("$0D", 10, Pad::None, 0, Show::GridColumn, 9),
    };
    // Relies on "$0D" staying the last row; a row added after it would take the flag, and
    // closingCode would never become pending.
    p.requests.last().setsRecordEnd = true;
    p.closingCode = QStringLiteral("$0D");
    p.showVerified = false;
    p.failedPrefix = QStringLiteral(" Not Verified ");
    p.moreMarker = QStringLiteral("#");
    p.lastMarker = QStringLiteral("$");
    p.gridHeaders = P::candidatesHeaders();
    p.columnCount = int(p.gridHeaders.size());
    return p;
}

}   // namespace

// The pointer leads into the profile's own list, so it holds only while that list is unchanged;
// the engine keeps it across a yield.
const ExchangeProfile::Request *ExchangeProfile::request(const QString &line) const
{
    // Every code is "$" and two characters: anything else is an echo without a scan.
    if (line.size() != 3 || line.at(0) != QLatin1Char('$'))
        return nullptr;
    for (const Request &r : requests) {
        if (r.code == line)
            return &r;
    }
    return nullptr;
}

// Built at the first call and kept until the program exits, so references and request pointers
// taken from it stay valid.
const ExchangeProfile &ExchangeProfile::voters()
{
    static const ExchangeProfile profile = makeVoters();
    return profile;
}

const ExchangeProfile &ExchangeProfile::candidates()
{
    static const ExchangeProfile profile = makeCandidates();
    return profile;
}

// The position in the list is the grid column, so the order must agree with the gridColumn numbers
// in makeVoters() and its rowExtras.
QStringList ExchangeProfile::votersHeaders()
{
    return {QStringLiteral("Sl NO"),   QStringLiteral("FName"),   QStringLiteral("MName"),    QStringLiteral("LName"),
            QStringLiteral("Sex"),     QStringLiteral("Age"),     QStringLiteral("DOB"),      QStringLiteral("Address"),
            QStringLiteral("Address"), QStringLiteral("Ward No"), QStringLiteral("Booth No"), QString()};
}

QStringList ExchangeProfile::candidatesHeaders()
{
    return {QStringLiteral("Sl NO"),   QStringLiteral("FName"), QStringLiteral("MName"), QStringLiteral("LName"),
            QStringLiteral("Sex"),     QStringLiteral("Age"),   QStringLiteral("DOB"),   QStringLiteral("Address"),
            QStringLiteral("Address"), QStringLiteral("Code")};
}

QStringList ExchangeProfile::resultsHeaders()
{
    QStringList headers;
    headers.reserve(64);
    // Columns count from 0 and the titles from 1: column 63 reads "Candidate 64".
    for (int c = 0; c < 64; ++c)
        headers << QStringLiteral("Candidate ") + QString::number(c + 1);
    return headers;
}
