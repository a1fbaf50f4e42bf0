// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"
#include "database/boothtrail.h"
#include "dataio/boothboard.h"

#include <QString>
#include <functional>
#include <memory>

class TrailSigner;

class Prompter;

// The returning officer's step (Database > Mark Results as Certified..., and Undo Results
// Certification...). Marking is allowed only when every booth VotersList expects has completed its
// collection with no open flag (pending mark, negative count, conflict at the district, more votes
// than voters registered) and no collection runs. The officer's name and a second person's name
// are asked for (two different persons), the step is confirmed, and an audit row of its own
// ("certify" or "uncertify", the names in its reason) is appended to the trail. From then on the
// report and the exports say "certified", and the session refuses further collections until the
// step is undone the same way.
class CertificationCommand
{
public:
    struct Services
    {
        Prompter &prompter;
        QString databasePath;
        std::function<QString()> busy;                 // why the step cannot run now (a collection)
        std::function<DistrictConflicts()> district;   // what the district is known to say
        std::shared_ptr<TrailSigner> signer;           // signs the row, as every audit row is
    };
    struct Outcome
    {
        bool written = false;
        AuditRecord row;   // the row appended
    };

    explicit CertificationCommand(Services services);
    Outcome certify();
    Outcome undo();

    // What a refused collection tells the operator.
    static QString closedReason(const BoothTrail::Certification &certification);
    static constexpr int ObstaclesShown = 15;

private:
    enum class Step {
        Certify,
        Undo
    };
    Outcome run(Step step);
    // The board as the database holds it now; empty with a warning shown when it cannot be read.
    std::optional<BoothBoard> readBoard();

    Services m_services;
};
