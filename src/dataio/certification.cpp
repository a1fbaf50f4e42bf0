// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/certification.h"

#include "common/displaytext.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "database/resultsreadout.h"
#include "database/resultsstore.h"

#include <QDateTime>
#include <QUuid>

namespace {

QString title(bool certify)
{
    return certify ? QStringLiteral("Mark Results as Certified") : QStringLiteral("Undo Results Certification");
}

}   // namespace

CertificationCommand::CertificationCommand(Services services) : m_services(std::move(services)) {}

QString CertificationCommand::closedReason(const BoothTrail::Certification &certification)
{
    if (!certification.certified)
        return QString();
    const QDateTime at = QDateTime::fromString(certification.timeUtc, Qt::ISODateWithMs);
    return QStringLiteral("the results were certified on %1 (%2); Database > Undo Results Certification... "
                          "opens the collection again")
        .arg(at.isValid() ? at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : certification.timeUtc,
             certification.reason);
}

CertificationCommand::Outcome CertificationCommand::certify()
{
    return run(Step::Certify);
}

CertificationCommand::Outcome CertificationCommand::undo()
{
    return run(Step::Undo);
}

std::optional<BoothBoard> CertificationCommand::readBoard()
{
    ResultsReadout readout;
    StepTrap trap;
    trap.attempt([&] {
        ResultsReadout::Options options;
        options.auditRows = false;
        readout = ResultsReadout::read(m_services.databasePath, options);
    });
    if (trap.failed()) {
        m_services.prompter.warn(trap.lastMessage());
        return std::nullopt;
    }
    BoothBoard board;
    board.load(readout);
    // No collection runs now: one with no end recorded stopped when the program ended.
    board.setLiveCollection(QString());
    if (m_services.district)
        board.setDistrict(m_services.district());
    return board;
}

CertificationCommand::Outcome CertificationCommand::run(Step step)
{
    Prompter &prompter = m_services.prompter;
    const bool certify = step == Step::Certify;
    auto inform = [&](const QString &text, Prompter::Icon icon = Prompter::Icon::Information) {
        prompter.message(text, Prompter::Buttons::Ok, icon, applicationTitle());
    };
    // Whether the step can be taken on the database as it is now: asked before the questions and
    // again after them, since the line goes on while a question is open.
    auto check = [&]() -> std::optional<BoothBoard> {
        const QString busy = m_services.busy ? m_services.busy() : QString();
        if (!busy.isEmpty()) {
            inform(QStringLiteral("%1 is not possible now: %2").arg(title(certify), busy));
            return std::nullopt;
        }
        std::optional<BoothBoard> board = readBoard();
        if (!board)
            return std::nullopt;
        if (board->certification().certified == certify) {
            inform(certify
                       ? QStringLiteral("The results are certified already (%1).").arg(board->certification().reason)
                       : QStringLiteral("The results are not certified: there is nothing to undo."));
            return std::nullopt;
        }
        if (certify) {
            const QStringList obstacles = board->certificationObstacles();
            if (!obstacles.isEmpty()) {
                QStringList shown = obstacles.mid(0, ObstaclesShown);
                if (obstacles.size() > ObstaclesShown)
                    shown << QStringLiteral("... and %1 more (View > Booths shows them all)")
                                 .arg(obstacles.size() - ObstaclesShown);
                inform(QStringLiteral("The results cannot be marked as certified yet: every booth must have "
                                      "completed its collection with no open flag.\n\n%1")
                           .arg(shown.join(QLatin1Char('\n'))),
                       Prompter::Icon::Warning);
                return std::nullopt;
            }
        }
        return board;
    };

    const std::optional<BoothBoard> before = check();
    if (!before)
        return {};
    const QString officer =
        prompter.input(QStringLiteral("The returning officer's name:"), title(certify), QString()).trimmed();
    if (officer.isEmpty())
        return {};
    const QString second =
        prompter.input(QStringLiteral("The name of the second person present:"), title(certify), QString()).trimmed();
    if (second.isEmpty())
        return {};
    if (second.compare(officer, Qt::CaseInsensitive) == 0) {
        inform(QStringLiteral("The second person must be another person than the returning officer."),
               Prompter::Icon::Warning);
        return {};
    }

    // What is certified: the booths and their votes.
    auto totals = [](const BoothBoard &board) {
        const BoothBoard::Summary summary = board.summary();
        qint64 votes = 0;
        for (const QString &key : board.keys()) {
            const BoothStatus s = board.status(key);
            if (s.expected && s.total)
                votes += *s.total;
        }
        return QStringLiteral("%1, %2 votes")
            .arg(summary.expected == 1 ? QStringLiteral("1 booth") : QStringLiteral("%1 booths").arg(summary.expected),
                 DisplayText::number(votes));
    };
    const QString what = totals(*before);
    QString question;
    if (certify) {
        question = QStringLiteral("Mark the results of %1 as certified by %2, with %3 present?\n\nFrom then on the "
                                  "report and the exports say \"certified\", and no booth unit is collected until "
                                  "the certification is undone.\n\nDistrict: %4")
                       .arg(what, officer, second, before->district().text());
    } else {
        question = QStringLiteral("Undo the certification of the results (%1), as %2 with %3 present?\n\nThe "
                                  "results are then unofficial again and booth units can be collected.")
                       .arg(before->certification().reason, officer, second);
    }
    if (prompter.message(question, Prompter::Buttons::YesNo, Prompter::Icon::Question, title(certify))
        != Prompter::Answer::Yes)
        return {};
    // The questions let the line run: the database is looked at once more right before the row,
    // and what was confirmed must still be what it holds.
    const std::optional<BoothBoard> board = check();
    if (!board)
        return {};
    if (certify && totals(*board) != what) {
        inform(QStringLiteral("The results changed while the questions were open (now %1): nothing was marked. "
                              "Look at them again and repeat the step.")
                   .arg(totals(*board)),
               Prompter::Icon::Warning);
        return {};
    }

    AuditRecord record;
    record.kind = QString::fromLatin1(certify ? AuditRecord::KindCertify : AuditRecord::KindUncertify);
    record.collectionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.reason = BoothTrail::certificationReason(officer, second);
    if (certify)
        record.reason += QStringLiteral("; ") + what;
    Outcome outcome;
    StepTrap trap;
    trap.attempt([&] {
        ResultsStore store(m_services.databasePath);
        store.setSigner(m_services.signer);
        store.open();
        outcome.row = store.appendAudit(record);
    });
    if (trap.failed()) {
        prompter.warn(trap.lastMessage());
        return {};
    }
    outcome.written = true;
    return outcome;
}
