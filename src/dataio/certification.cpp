// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/certification.h"

#include "common/displaytext.h"
#include "common/prompter.h"
#include "common/steptrap.h"
#include "database/resultsreadout.h"
#include "database/resultsstore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QUuid>

namespace {

// Marks the results as certified, or undoes that, by appending one audit row. Both commands go
// through run(), which checks the database, asks for two names and a confirmation, checks the
// database again and only then writes. Each check reads a fresh board, since the data can change
// while a question is open. A step that is refused, abandoned or failed returns an Outcome with
// written false, and the operator has been told of refusals and failures by message.
QString title(bool certify)
{
    return certify ? QCoreApplication::translate("CertificationCommand", "Mark Results as Certified")
                   : QCoreApplication::translate("CertificationCommand", "Undo Results Certification");
}

}   // namespace

CertificationCommand::CertificationCommand(Services services) : m_services(std::move(services)) {}

// An empty result means that the results are not certified, so a caller can use the text itself as
// the test.
QString CertificationCommand::closedReason(const BoothTrail::Certification &certification)
{
    if (!certification.certified)
        return QString();
    const QDateTime at = QDateTime::fromString(certification.timeUtc, Qt::ISODateWithMs);
    // A recorded time that cannot be parsed is shown as it was stored instead of being left out.
    return QCoreApplication::translate(
               "CertificationCommand",
               "the results were certified on %1 (%2); Database > Undo Results Certification... "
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

// Loads the board afresh on each call and keeps nothing between calls, so that run() can compare
// two states of the database.
std::optional<BoothBoard> CertificationCommand::readBoard()
{
    ResultsReadout readout;
    StepTrap trap;
    trap.attempt([&] {
        ResultsReadout::Options options;
        options.auditRows = false;
        readout = ResultsReadout::read(m_services.databasePath, options);
    });
    // A failed read stops here, so a partly filled readout never becomes a board that could pass
    // the checks.
    if (trap.failed()) {
        m_services.prompter.warn(trap.lastMessage());
        return std::nullopt;
    }
    BoothBoard board;
    board.load(readout);
    // No collection runs now: one with no end recorded stopped when the program ended.
    board.setLiveCollection(QString());
    // The district source is optional; without it the board is judged on the database alone.
    if (m_services.district)
        board.setDistrict(m_services.district());
    return board;
}

// The order matters: the totals are taken from the first board, shown in the question, and
// compared with the second board before the row is written. The early returns before the store is
// opened leave the database unchanged.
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
        // The callback may be unset, which counts as not busy; otherwise a text that is not empty
        // is the reason for refusing.
        const QString busy = m_services.busy ? m_services.busy() : QString();
        if (!busy.isEmpty()) {
            inform(QCoreApplication::translate("CertificationCommand", "%1 is not possible now: %2")
                       .arg(title(certify), busy));
            return std::nullopt;
        }
        std::optional<BoothBoard> board = readBoard();
        if (!board)
            return std::nullopt;
        // One comparison covers both steps: certifying is refused when the results are certified
        // (true == true), undoing when they are not (false == false).
        if (board->certification().certified == certify) {
            inform(certify
                       ? QCoreApplication::translate("CertificationCommand", "The results are certified already (%1).")
                             .arg(board->certification().reason)
                       : QCoreApplication::translate("CertificationCommand",
                                                     "The results are not certified: there is nothing to undo."));
            return std::nullopt;
        }
        // Obstacles block only the marking. An undo must stay possible when flags are open, as it
        // is the way to collect again.
        if (certify) {
            const QStringList obstacles = board->certificationObstacles();
            if (!obstacles.isEmpty()) {
                // With 18 obstacles the message lists 15 and adds "... and 3 more", which keeps
                // the box to a readable size.
                QStringList shown = obstacles.mid(0, ObstaclesShown);
                if (obstacles.size() > ObstaclesShown)
                    shown << QCoreApplication::translate("CertificationCommand",
                                                         "... and %1 more (View > Booths shows them all)")
                                 .arg(obstacles.size() - ObstaclesShown);
                inform(
                    QCoreApplication::translate("CertificationCommand",
                                                "The results cannot be marked as certified yet: every booth must have "
                                                "completed its collection with no open flag.\n\n%1")
                        .arg(shown.join(QLatin1Char('\n'))),
                    Prompter::Icon::Warning);
                return std::nullopt;
            }
        }
        return board;
    };

    // This board is kept to the end: it supplies the figures that the operator confirms.
    const std::optional<BoothBoard> before = check();
    if (!before)
        return {};
    const QString officer =
        prompter
            .input(QCoreApplication::translate("CertificationCommand", "The returning officer's name:"), title(certify),
                   QString())
            .trimmed();
    // A blank name abandons the step without a message; the same holds for the second name.
    if (officer.isEmpty())
        return {};
    const QString second =
        prompter
            .input(QCoreApplication::translate("CertificationCommand", "The name of the second person present:"),
                   title(certify), QString())
            .trimmed();
    if (second.isEmpty())
        return {};
    // Both names are trimmed already and case is ignored, so "Ann Lee" and " ann lee" count as the
    // same person.
    if (second.compare(officer, Qt::CaseInsensitive) == 0) {
        inform(QCoreApplication::translate("CertificationCommand",
                                           "The second person must be another person than the returning officer."),
               Prompter::Icon::Warning);
        return {};
    }

    // What is certified: the booths and their votes; the record keeps the English words, the
    // questions show them in the operator's language.
    auto votesOf = [](const BoothBoard &board) {
        qint64 votes = 0;
        for (const QString &key : board.keys()) {
            const BoothStatus s = board.status(key);
            // Only expected booths that have a total are added; a booth without one has no value
            // to read and must be skipped before the dereference.
            if (s.expected && s.total)
                votes += *s.total;
        }
        return votes;
    };
    auto shownTotals = [&votesOf](const BoothBoard &board) {
        const int booths = int(board.summary().expected);
        const QString votes = DisplayText::number(votesOf(board));
        // Singular and plural are separate texts because the untranslated source text has no
        // plural forms for %Ln to choose from.
        return booths == 1
            ? QCoreApplication::translate("CertificationCommand", "%Ln booth, %1 votes", nullptr, booths).arg(votes)
            : QCoreApplication::translate("CertificationCommand", "%Ln booths, %1 votes", nullptr, booths).arg(votes);
    };
    // The record's words and digits stay the same whatever the operator's language: commas
    // between thousands, as the English display writes them.
    auto totals = [&votesOf](const BoothBoard &board) {
        const int booths = int(board.summary().expected);
        // Twelve booths with 34567 votes give "12 booths, 34,567 votes".
        return QStringLiteral("%1, %2 votes")
            .arg(booths == 1 ? QStringLiteral("1 booth") : QStringLiteral("%1 booths").arg(booths),
                 QLocale(QLocale::English).toString(votesOf(board)));
    };
    // Fixed before the question is asked: the same words are compared after the answer and then
    // written into the record.
    const QString what = totals(*before);
    QString question;
    if (certify) {
        question = QCoreApplication::translate(
                       "CertificationCommand",
                       "Mark the results of %1 as certified by %2, with %3 present?\n\nFrom then on the "
                       "report and the exports say \"certified\", and no booth unit is collected until "
                       "the certification is undone.\n\nDistrict: %4")
                       .arg(shownTotals(*before), officer, second, before->district().text());
    } else {
        question =
            QCoreApplication::translate("CertificationCommand",
                                        "Undo the certification of the results (%1), as %2 with %3 present?\n\nThe "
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
    // The comparison covers the number of expected booths and the sum of their votes, in wording
    // that does not depend on the language. An undo needs no such test: check() has just found the
    // results still certified.
    if (certify && totals(*board) != what) {
        inform(QCoreApplication::translate(
                   "CertificationCommand",
                   "The results changed while the questions were open (now %1): nothing was marked. "
                   "Look at them again and repeat the step.")
                   .arg(shownTotals(*board)),
               Prompter::Icon::Warning);
        return {};
    }

    AuditRecord record;
    record.kind = QString::fromLatin1(certify ? AuditRecord::KindCertify : AuditRecord::KindUncertify);
    // The row gets a new id of its own, so it does not share one with a booth's collection.
    record.collectionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.reason = BoothTrail::certificationReason(officer, second);
    // Only a certifying row carries the totals, after the names: "...; 12 booths, 34,567 votes".
    if (certify)
        record.reason += QStringLiteral("; ") + what;
    Outcome outcome;
    StepTrap trap;
    // The signer is set before the store is opened and the row appended. outcome.row is filled
    // only when appendAudit() returns.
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
    // Set last, so written is true only after the append went through without a failure.
    outcome.written = true;
    return outcome;
}
