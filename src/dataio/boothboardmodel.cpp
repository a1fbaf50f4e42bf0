// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/boothboardmodel.h"

#include "common/displaytext.h"
#include "common/errors.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <algorithm>

namespace {

using State = BoothStatus::State;

// Turns a BoothBoard into a Qt table that keeps up with the audit trail. A worker thread reads the
// database and queues its result back to the model's thread, where the board is rebuilt and the
// rows are reset. Audit rows that arrive during the reading wait in a list and are replayed
// afterwards. Later changes only mark booth keys or ask for a full reorder; showPending() then
// updates the sorted rows and their key-to-row index together, at the notifier's tick or at once
// when no notifier is set.
const char *const kHeaders[] = {
    QT_TRANSLATE_NOOP("BoothBoardModel", "State"),   QT_TRANSLATE_NOOP("BoothBoardModel", "Ward"),
    QT_TRANSLATE_NOOP("BoothBoardModel", "Booth"),   QT_TRANSLATE_NOOP("BoothBoardModel", "Collections"),
    QT_TRANSLATE_NOOP("BoothBoardModel", "Started"), QT_TRANSLATE_NOOP("BoothBoardModel", "Ended"),
    QT_TRANSLATE_NOOP("BoothBoardModel", "Total"),   QT_TRANSLATE_NOOP("BoothBoardModel", "Registered"),
    QT_TRANSLATE_NOOP("BoothBoardModel", "Notes")};

}   // namespace

BoothBoardModel::BoothBoardModel(QObject *parent) : QAbstractTableModel(parent) {}

BoothBoardModel::~BoothBoardModel()
{
    // The worker's lambda holds this object, so it must finish before the members go. A result
    // still queued then is discarded by QObject's destructor.
    if (m_thread)
        m_thread->wait();
}

void BoothBoardModel::load(const QString &path)
{
    // With two loads in a row the first carries 1 and the second 2; when the first result is
    // delivered, m_generation is already 2 and it is ignored.
    const quint64 generation = ++m_generation;
    if (m_thread)
        m_thread->wait();   // an earlier load: its answer is dropped by its generation
    // Set before the thread starts, so that apply() holds back rows committed while the database
    // is being read.
    m_loading = true;
    m_loadError.clear();
    emit summaryChanged(summaryText());
    m_thread.reset(QThread::create([this, path, generation] {
        std::shared_ptr<ResultsReadout> readout;
        QString error;
        try {
            ResultsReadout::Options options;
            options.auditRows = false;   // the summary is enough; a trail of millions of rows stays on disk
            readout = std::make_shared<ResultsReadout>(ResultsReadout::read(path, options));
        } catch (const OperationError &e) {
            // An exception leaving the thread function would end the program, so each failure
            // becomes a text, and the null readout tells finishLoad() that reading failed.
            error = e.message();
        } catch (...) {
            error = QCoreApplication::translate("BoothBoardModel", "the database could not be read");
        }
        // Queued to the model's own thread: the board, the rows and m_generation are touched only
        // there and need no lock. The captured shared pointer keeps the readout alive until the
        // call runs.
        QMetaObject::invokeMethod(
            this,
            [this, readout, error, generation] {
                if (generation == m_generation)
                    finishLoad(readout, error);
            },
            Qt::QueuedConnection);
    }));
    m_thread->setObjectName(QStringLiteral("kt-booth-board"));
    m_thread->start();
}

void BoothBoardModel::finishLoad(const std::shared_ptr<ResultsReadout> &readout, const QString &error)
{
    m_loading = false;
    if (!readout) {
        m_loadError = error;
        m_early.clear();
        emit summaryChanged(summaryText());
        emit loadedChanged();
        return;
    }
    // The district's answer does not come from the readout, so it is carried over the replacement
    // of the board; the live collection is likewise given again from the model's own copy.
    const DistrictConflicts district = m_board.district();
    m_board = BoothBoard();
    m_board.load(*readout);
    m_board.setDistrict(district);
    if (m_liveKnown)
        m_board.setLiveCollection(m_liveCollection);
    // Rows committed while the readout was read: those it holds are skipped by their number.
    for (const AuditRecord &row : std::as_const(m_early))
        m_board.apply(row);
    m_early.clear();
    m_changed.clear();
    m_reorderAll = true;
    showPending();
    emit loadedChanged();
}

void BoothBoardModel::apply(const AuditRecord &row)
{
    if (m_loading) {
        m_early << row;
        return;
    }
    if (!m_board.loaded())
        return;   // not shown yet: it reads everything when it is
    const QString key = m_board.apply(row);
    // A certification changes no booth's row, so it skips the pending set and only renews the
    // summary line.
    if (!key.isEmpty())
        noteChanged(key);
    else if (row.kind == QLatin1String(AuditRecord::KindCertify)
             || row.kind == QLatin1String(AuditRecord::KindUncertify))
        emit summaryChanged(summaryText());   // the returning officer's step: no collection runs now
}

void BoothBoardModel::setLiveCollection(const QString &collectionId)
{
    // The first call gets past this test even with an empty id, because learning that nothing runs
    // is itself news.
    if (m_liveKnown && collectionId == m_liveCollection)
        return;
    const bool firstKnown = !m_liveKnown;
    m_liveKnown = true;
    // Asked before the change: the booth that loses the live collection needs its row worked out
    // again as much as the one that gains it.
    const QString was = m_board.liveBoothKey();
    m_liveCollection = collectionId;
    m_board.setLiveCollection(collectionId);
    if (!m_board.loaded())
        return;
    // Must be taken before m_reorderAll is set, which would itself make hasPending() true and
    // suppress the notification.
    if (firstKnown) {
        // Every collection with no end is seen anew.
        const bool first = !hasPending();
        m_reorderAll = true;
        if (first && m_notify)
            m_notify();
        else if (first)
            showPending();
        return;
    }
    if (!was.isEmpty())
        noteChanged(was);
    const QString now = m_board.liveBoothKey();
    if (!now.isEmpty())
        noteChanged(now);
}

void BoothBoardModel::setDistrict(const DistrictConflicts &district)
{
    m_board.setDistrict(district);
    if (!m_board.loaded())
        return;
    m_reorderAll = true;
    if (m_notify)
        m_notify();
    else
        showPending();
}

// Notifies only when going from nothing pending to something: 50 audit rows for one booth between
// two ticks give one key and one notification.
void BoothBoardModel::noteChanged(const QString &key)
{
    const bool first = !hasPending();
    m_changed.insert(key);
    if (first) {
        if (m_notify)
            m_notify();
        else
            showPending();
    }
}

void BoothBoardModel::showPending()
{
    // A full reorder takes in the single changes too, since statuses() works out every row.
    if (m_reorderAll) {
        beginResetModel();
        m_rows = m_board.statuses();
        m_rowOf.clear();
        reindex(0);
        endResetModel();
    } else {
        const QSet<QString> changed = std::exchange(m_changed, {});
        for (const QString &key : changed)
            placeRow(key);
    }
    m_reorderAll = false;
    m_changed.clear();
    emit summaryChanged(summaryText());
}

// Relies on the other rows being sorted by BoothBoard::before. With rows A, B, C, a B that now
// comes before A is removed from 1, C is reindexed to 1, and B is inserted at 0 with everything
// after it reindexed. A key without a row is simply inserted.
void BoothBoardModel::placeRow(const QString &key)
{
    const BoothStatus s = m_board.status(key);
    int row = m_rowOf.value(key, -1);
    if (row >= 0) {
        // Only strict comparisons are used, so a row that ties with a neighbour stays where it is.
        const bool inPlace = (row == 0 || !BoothBoard::before(s, m_rows[row - 1]))
            && (row == m_rows.size() - 1 || !BoothBoard::before(m_rows[row + 1], s));
        if (inPlace) {
            m_rows[row] = s;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            return;
        }
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        m_rowOf.remove(key);
        endRemoveRows();
        reindex(row);
    }
    const auto at = std::upper_bound(m_rows.begin(), m_rows.end(), s, BoothBoard::before);
    row = int(at - m_rows.begin());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, s);
    endInsertRows();
    reindex(row);
}

// Rows before the given one must already have the right index. Keys no longer shown are not
// dropped here; the callers remove them first.
void BoothBoardModel::reindex(int from)
{
    for (int r = from; r < m_rows.size(); ++r)
        m_rowOf.insert(m_rows[r].key, r);
}

QString BoothBoardModel::summaryText() const
{
    if (m_loading)
        return QCoreApplication::translate("BoothBoardModel", "Reading the booths...");
    if (!m_loadError.isEmpty())
        return QCoreApplication::translate("BoothBoardModel", "The booths cannot be read: %1").arg(m_loadError);
    if (!m_board.loaded())
        return QString();
    // From the rows as shown: a district of thousands of booths is not worked out again at every tick.
    QString text = BoothBoard::summarize(m_rows).text()
        + QCoreApplication::translate("BoothBoardModel", "; district: %1").arg(m_board.district().text());
    const BoothTrail::Certification &c = m_board.certification();
    if (c.certified)
        text += QCoreApplication::translate("BoothBoardModel", "; results certified at %1 (%2)")
                    .arg(shownTime(c.timeUtc), c.reason);
    return text;
}

QString BoothBoardModel::shownTime(const QString &utc)
{
    if (utc.isEmpty())
        return QString();
    // Text without a zone mark is taken by Qt as local time and would be shown unshifted; text
    // that cannot be parsed is shown as it stands.
    QDateTime t = QDateTime::fromString(utc, Qt::ISODateWithMs);
    if (!t.isValid())
        return utc;
    t = t.toLocalTime();
    if (t.date() == QDate::currentDate())
        return t.toString(QStringLiteral("HH:mm:ss"));
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int BoothBoardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BoothBoardModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BoothBoardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const BoothStatus &s = m_rows[index.row()];
    if (role == Qt::UserRole)
        return int(s.state);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        // Here State is the column; before a "::" C++ looks only for types and namespaces, so
        // State::Complete below means the booth's state.
        case State: return s.stateText;
        case Ward: return s.wardText;
        case Booth: return s.booth.toString();
        case Collections: return s.collections > 0 ? QString::number(s.collections) : QString();
        case Started: return shownTime(s.startedUtc);
        case Ended: return shownTime(s.endedUtc);
        case Total:
            // No stored count gives an empty cell, which keeps it distinct from a count of 0.
            if (!s.total)
                return QString();
            return s.overRegistered ? QStringLiteral("\u26A0 ") + DisplayText::number(*s.total)
                                    : DisplayText::number(*s.total);
        case Registered: return DisplayText::number(s.registered);
        case Notes: return s.notes.join(QLatin1String("; "));
        }
        return QVariant();
    }
    // Gives the stored UTC times unconverted, while the cells show local time.
    if (role == Qt::ToolTipRole) {
        QStringList lines{s.stateText};
        if (!s.startedUtc.isEmpty())
            lines << QCoreApplication::translate("BoothBoardModel", "last collection started %1 UTC").arg(s.startedUtc);
        if (!s.endedUtc.isEmpty())
            lines << QCoreApplication::translate("BoothBoardModel", "ended %1 UTC").arg(s.endedUtc);
        lines << s.notes;
        return lines.join(QLatin1Char('\n'));
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case Collections:
        case Total:
        case Registered: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role == Qt::BackgroundRole) {
        // Incomplete is 3, so the limit is 6; the factor must match the scale of rank(), and
        // reordering the states moves the limit. Ranks are tested first so that a complete booth
        // with more votes than registered voters is not shown green.
        if (s.rank() <= int(State::Incomplete) * 2)
            return QColor(0xf6, 0xd5, 0xd5);   // needs attention
        if (s.state == State::CollectedAgain || s.state == State::InProgress)
            return QColor(0xfb, 0xf0, 0xc8);
        if (s.state == State::Complete)
            return QColor(0xdc, 0xf0, 0xdc);
    }
    return QVariant();
}

QVariant BoothBoardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The column number indexes kHeaders directly, so its order must follow the Column enum. The
    // texts there are only marked for translation and are translated here on each request.
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < ColumnCount ? QCoreApplication::translate("BoothBoardModel", kHeaders[section])
                                                     : QVariant();
    return section + 1;
}
