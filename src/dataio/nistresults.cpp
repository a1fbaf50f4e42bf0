// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/nistresults.h"

#include "common/displaytext.h"
#include "common/errors.h"
#include "common/prompter.h"
#include "common/version.h"
#include "dataio/jsonstream.h"
#include "dataio/resultsreport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSysInfo>
#include <QXmlStreamWriter>

namespace {

// Turns one readout of an election database into a results report and writes it as JSON or XML.
// The constructor makes the decisions once: it fills in missing election facts, derives the status
// and builds flat lists of units, devices, candidates and contests that refer to each other by id
// or by index. writeJson() and writeXml() only walk those lists, so the two forms carry the same
// figures. Unit 0 is the jurisdiction, and both writers rely on that. This first function holds
// the election types accepted from the database; other values are replaced by a default.
const QStringList &electionTypes()
{
    static const QStringList types{QStringLiteral("general"),
                                   QStringLiteral("other"),
                                   QStringLiteral("partisan-primary-closed"),
                                   QStringLiteral("partisan-primary-open"),
                                   QStringLiteral("primary"),
                                   QStringLiteral("runoff"),
                                   QStringLiteral("special")};
    return types;
}

// Trimmed and blind to letter case: " Yes " is true, "0" is false. Other text gives no value, so
// the report leaves IsTest out instead of stating a guess.
std::optional<bool> truthOf(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes"))
        return true;
    if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no"))
        return false;
    return std::nullopt;
}

// The Z in the pattern is literal text, so the time has to be converted to UTC before formatting;
// 10:30 at +05:30 comes out as 05:00:00Z.
QString utcText(const QDateTime &time)
{
    // The format's date-time has whole seconds and a zone.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// XML 1.0 cannot carry control characters other than tab and line ends: each becomes U+FFFD.
QString xmlSafe(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            c = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

// An exception from write leaves before commit(), and QSaveFile then drops its temporary file, so
// a file already at path keeps its old content. commit() also fails when an earlier write on the
// file failed.
void saveThrough(const QString &path, const std::function<void(QIODevice &)> &write)
{
    const QString label = QDir::toNativeSeparators(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
    write(out);
    if (!out.commit())
        throw OperationError(QStringLiteral("%1: cannot be written: %2").arg(label, out.errorString()));
}

}   // namespace

// Name, date, type, issuer and jurisdiction come from electionInfo when usable, otherwise from a
// fallback whose origin is recorded in f.defaulted and ends up in the report's notes. Some
// fallbacks use facts set earlier, the abbreviation the issuer and the jurisdiction the name, so
// the order of the assignments matters.
ElectionFacts ElectionFacts::from(const ResultsReadout &readout, const QDateTime &generated)
{
    ElectionFacts f;
    const QMap<QString, QString> &info = readout.electionInfo;
    // An empty value counts as missing. With no Issuer given, the list gains "Issuer (this
    // machine's name)".
    auto take = [&](const char *key, const QString &fallback, const QString &why) {
        const QString value = info.value(QLatin1String(key));
        if (!value.isEmpty())
            return value;
        f.defaulted << QStringLiteral("%1 (%2)").arg(QLatin1String(key), why);
        return fallback;
    };
    f.name = take("ElectionName", QStringLiteral("Election (%1)").arg(QFileInfo(readout.fileLabel).fileName()),
                  QStringLiteral("the database's file name"));

    QString firstDay;
    if (readout.trail) {
        QString first;
        for (const BoothTrail::Booth &b : readout.trail->booths()) {
            // Stamps are compared as text, which finds the earliest as long as they are ISO times
            // of one layout; booths without a stamp are skipped.
            if (!b.firstStartedUtc.isEmpty() && (first.isEmpty() || b.firstStartedUtc < first))
                first = b.firstStartedUtc;
        }
        // The first ten characters of an ISO time are its date, yyyy-MM-dd.
        firstDay = first.left(10);
    }
    const QString givenDate = info.value(QStringLiteral("ElectionDate"));
    // Three sources in falling order: a valid given date, the day of the first collection, the day
    // of the report. A text that is no real day, such as the 30th of February, counts as not
    // given.
    if (QDate::fromString(givenDate, Qt::ISODate).isValid()) {
        f.date = givenDate;
    } else if (!firstDay.isEmpty()) {
        f.date = firstDay;
        f.defaulted << QStringLiteral("ElectionDate (the day of the first collection)");
    } else {
        f.date = generated.toUTC().date().toString(Qt::ISODate);
        f.defaulted << QStringLiteral("ElectionDate (the day of this report)");
    }
    const QString givenType = info.value(QStringLiteral("ElectionType"));
    // The match is exact, letter case included: "Runoff" is not in the list, so the type becomes
    // "general" and the notes say so.
    if (electionTypes().contains(givenType)) {
        f.type = givenType;
    } else {
        f.type = QStringLiteral("general");
        f.defaulted << QStringLiteral("ElectionType (general)");
    }
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = applicationTitle();
    f.issuer = take("Issuer", host, QStringLiteral("this machine's name"));
    f.issuerAbbreviation = take("IssuerAbbreviation", f.issuer, QStringLiteral("the issuer"));
    f.jurisdiction = take("Jurisdiction", f.name, QStringLiteral("the election's name"));
    f.language = info.value(QStringLiteral("Language"), QStringLiteral("en"));
    // Without the key the fact stays unset; with it, text that truthOf() cannot read gives the
    // same result.
    if (info.contains(QStringLiteral("Test")))
        f.test = truthOf(info.value(QStringLiteral("Test")));
    return f;
}

// Makes an id part that is unique for each key: characters other than ASCII letters and digits
// become their hex code between underscores, so "12/A" gives "12_2f_A". The underscore itself is
// coded as "_5f_", so no two keys give the same text, and a hyphen cannot occur, which leaves it
// free as a separator in the ids.
QString NistResults::idPart(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out += c;
        else
            out += QStringLiteral("_%1_").arg(c.unicode(), 0, 16);
    }
    // No other key gives a lone underscore, so the empty key keeps an id of its own.
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// ok must point to a bool. An unknown name sets it to false and still returns PrecinctLevel, so
// callers have to test ok before using the format.
NistResults::Format NistResults::formatFromName(const QString &name, bool *ok)
{
    *ok = true;
    if (name == QLatin1String("summary-contest"))
        return Format::SummaryContest;
    *ok = name == QLatin1String("precinct-level");
    return Format::PrecinctLevel;
}

QString NistResults::formatName(Format format)
{
    return format == Format::SummaryContest ? QStringLiteral("summary-contest") : QStringLiteral("precinct-level");
}

// The report supplies wards, booths, candidates and counts; the board supplies what is known of
// each booth's progress. Both are built from the same readout, so they can be matched by keyOf()
// of the booth number.
NistResults::NistResults(const ResultsReadout &readout, const Options &options) : m_options(options)
{
    if (m_options.vendor.isEmpty())
        m_options.vendor = QStringLiteral("%1 %2").arg(applicationTitle(), QStringLiteral(KT_VERSION));
    m_facts = ElectionFacts::from(readout, options.generated);
    const ResultsReport report = ResultsReport::build(readout, options.generated.toLocalTime(), false);
    BoothBoard board;
    board.load(readout);
    board.setDistrict(options.district);
    const BoothBoard::Summary summary = board.summary();
    const BoothTrail::Certification &certification = board.certification();
    // Certification wins even over missing booths. Without it, 12 of 12 expected booths in gives
    // "unofficial-complete" and 11 of 12 "unofficial-partial"; an expected number of 0 is partial
    // too, since nothing can then be called complete.
    if (certification.certified)
        m_status = QStringLiteral("certified");
    else if (summary.expected > 0 && summary.in == summary.expected)
        m_status = QStringLiteral("unofficial-complete");
    else
        m_status = QStringLiteral("unofficial-partial");

    // The jurisdiction, then the wards, then their booths.
    Unit top;
    top.id = QStringLiteral("ru-jurisdiction");
    top.type = QStringLiteral("other");
    top.otherType = QStringLiteral("jurisdiction");
    top.name = m_facts.jurisdiction;
    // Set to 0 because the ward loop adds to them, and because the writers leave out negative
    // figures.
    top.totalSubUnits = 0;
    top.subUnitsReported = 0;
    top.votersRegistered = 0;
    m_units << top;

    QHash<QString, QList<ResultsReadout::BoothUnit>> unitsOfBooth;
    for (const ResultsReadout::BoothUnit &u : readout.boothUnits)
        unitsOfBooth[BoothTrail::keyOf(u.booth)] << u;

    // Joins a ward of the report to its place in m_units. The ward may be held by pointer because
    // report does not change; the unit is held by index because m_units keeps growing and may move
    // its elements.
    struct Placed
    {
        const ResultsReport::Ward *ward;
        int wardUnit;
    };
    QList<Placed> placed;
    for (const ResultsReport::Ward &ward : report.wards) {
        // Without a number there is no key to build ids from, so the ward gets no unit and no
        // contest and is missing from the totals; the note says which booths that concerns.
        if (!ward.number.isValid()) {
            m_notes << QStringLiteral("Counts left out, the ward not being known (booths %1).").arg(ward.note);
            continue;
        }
        Unit u;
        const QString key = BoothTrail::keyOf(ward.number);
        u.id = QStringLiteral("ru-ward-") + idPart(key);
        u.type = QStringLiteral("ward");
        u.name = ward.title;
        u.number = ResultsReport::textOf(ward.number);
        m_wards << int(m_units.size());
        placed << Placed{&ward, int(m_units.size())};
        m_units << u;
        m_units[0].composing << u.id;
    }

    for (const Placed &p : std::as_const(placed)) {
        const ResultsReport::Ward &ward = *p.ward;
        const QString wardKey = idPart(BoothTrail::keyOf(ward.number));
        int in = 0, counted = 0;
        qint64 registered = 0;
        // Both lists run parallel to ward.booths: entry b holds the unit index and the counted
        // flag of booth b, which the count loop below uses.
        QList<int> boothUnits;
        QList<bool> boothCounted;
        for (const ResultsReport::Booth &booth : ward.booths) {
            const QString key = BoothTrail::keyOf(booth.number);
            const BoothStatus s = board.status(key);
            Unit u;
            u.id = QStringLiteral("ru-booth-") + idPart(key);
            u.type = QStringLiteral("precinct");
            u.name = QStringLiteral("Booth %1").arg(ResultsReport::textOf(booth.number));
            u.number = ResultsReport::textOf(booth.number);
            u.votersRegistered = s.registered;
            // A booth that is not in but has counts or at least one collection is "in-process";
            // "not-processed" means it has neither.
            u.countStatus = s.in
                ? QStringLiteral("completed")
                : (s.counted || s.collections > 0 ? QStringLiteral("in-process") : QStringLiteral("not-processed"));
            int n = 0;
            for (const ResultsReadout::BoothUnit &bu : unitsOfBooth.value(key)) {
                Device d;
                // The first unit of booth 7 gets "rd-booth-7", the second "rd-booth-7-2". A booth
                // whose key is "7-2" would give "rd-booth-7_2d_2", so the two cannot clash.
                d.id =
                    QStringLiteral("rd-booth-") + idPart(key) + (n > 0 ? QStringLiteral("-%1").arg(n + 1) : QString());
                d.serial = bu.serialNumber;
                d.manufacturer = bu.manufacturer;
                d.model = bu.model;
                u.composing << d.id;
                m_devices << d;
                ++n;
            }
            in += s.in ? 1 : 0;
            counted += s.counted ? 1 : 0;
            registered += s.registered;
            boothUnits << int(m_units.size());
            boothCounted << s.counted;
            m_units[p.wardUnit].composing << u.id;
            m_units << u;
            ++m_boothUnits;
        }
        // The reference is good only because nothing is appended to m_units for the rest of this
        // pass; an append could move the elements.
        Unit &w = m_units[p.wardUnit];
        w.totalSubUnits = int(ward.booths.size());
        w.subUnitsReported = in;
        w.votersRegistered = registered;
        // The second test keeps a ward without booths, where 0 equals 0, from counting as
        // completed.
        const bool wardIn = in == ward.booths.size() && !ward.booths.isEmpty();
        w.countStatus = wardIn ? QStringLiteral("completed")
                               : (counted > 0 ? QStringLiteral("in-process") : QStringLiteral("not-processed"));
        // The jurisdiction counts wards, not booths: with two of three wards complete it reports 2
        // of 3. The registered voters are added up over the booths.
        m_units[0].totalSubUnits += 1;
        m_units[0].subUnitsReported += wardIn ? 1 : 0;
        m_units[0].votersRegistered += registered;

        // The ward stays in the units and totals but gets no contest.
        if (ward.candidates.isEmpty())
            continue;
        Contest contest;
        contest.id = QStringLiteral("cc-") + wardKey;
        contest.name = ward.title;
        contest.districtId = w.id;
        contest.totalSubUnits = w.totalSubUnits;
        contest.subUnitsReported = in;
        for (int c = 0; c < ward.candidates.size(); ++c) {
            const ResultsReport::Candidate &cand = ward.candidates[c];
            const QString candKey = idPart(BoothTrail::keyOf(cand.number));
            Candidate k;
            // The candidate number is combined with the ward because the same number can stand in
            // several wards: candidate 2 of ward 5 is "can-5-2", and its selection "cs-5-2".
            k.id = QStringLiteral("can-") + wardKey + QLatin1Char('-') + candKey;
            k.slNo = ResultsReport::textOf(cand.number);
            k.code = cand.code;
            // A candidate who is not listed is marked as such in the name; a listed one without a
            // name is shown by number only.
            if (!cand.listed)
                k.ballotName = QStringLiteral("Candidate %1 (not in CandList)").arg(k.slNo);
            else
                k.ballotName = cand.name.isEmpty() ? QStringLiteral("Candidate %1").arg(k.slNo) : cand.name;
            m_candidates << k;

            Selection sel;
            sel.id = QStringLiteral("cs-") + wardKey + QLatin1Char('-') + candKey;
            sel.candidateId = k.id;
            // The flag any tells a sum of 0 from no count at all. With counts 120, none and 80 the
            // summary form stores one count of 200 on the ward, the precinct form 120 and 80 on
            // their booths; with none anywhere the selection stays without counts.
            qint64 sum = 0;
            bool any = false;
            for (int b = 0; b < ward.booths.size(); ++b) {
                // Values of a booth the board does not regard as counted are ignored, even if
                // present.
                if (!boothCounted[b])
                    continue;
                // Counts are looked up by the candidate's position in the ward; value() gives an
                // invalid variant, not a failure, when there is none at that place.
                const QVariant v = ward.booths[b].counts.value(c);
                if (!v.isValid() || v.isNull())
                    continue;
                any = true;
                sum += v.toLongLong();
                if (m_options.format == Format::PrecinctLevel)
                    sel.counts << Count{boothUnits[b], v.toLongLong()};
            }
            if (m_options.format == Format::SummaryContest && any)
                sel.counts << Count{p.wardUnit, sum};
            // Added even without counts, so that each candidate of the ward appears in the
            // contest.
            contest.selections << sel;
        }
        m_contests << contest;
    }

    // The writers join the notes with spaces, so each one is a full sentence with its own full
    // stop.
    m_notes << QStringLiteral("Booths: %1.").arg(summary.text());
    if (certification.certified)
        m_notes << QStringLiteral("Certified at %1 UTC: %2.").arg(certification.timeUtc, certification.reason);
    if (!m_facts.defaulted.isEmpty())
        m_notes << QStringLiteral("Not given in the database's ElectionInfo table, so taken as follows: %1.")
                       .arg(m_facts.defaulted.join(QLatin1String(", ")));
}

// Counts the stored count entries, not votes: two candidates counted in three booths of a ward
// give 6 in the precinct form and 2 in the summary form.
qint64 NistResults::voteCountCount() const
{
    qint64 n = 0;
    for (const Contest &c : m_contests) {
        for (const Selection &s : c.selections)
            n += s.counts.size();
    }
    return n;
}

void NistResults::saveJson(const QString &path) const
{
    saveThrough(path, [this](QIODevice &out) { writeJson(out); });
}

void NistResults::saveXml(const QString &path) const
{
    saveThrough(path, [this](QIODevice &out) { writeXml(out); });
}

void NistResults::writeJson(QIODevice &out) const
{
    JsonStream j(out);
    const QString language = m_facts.language;
    auto text = [&](const char *key, const QString &content) {
        j.key(key);
        j.beginObject();
        j.field("@type", "ElectionResults.InternationalizedText");
        j.key("Text");
        j.beginArray();
        j.beginObject();
        j.field("@type", "ElectionResults.LanguageString");
        j.field("Content", content);
        j.field("Language", language);
        j.endObject();
        j.endArray();
        j.endObject();
    };
    auto ids = [&](const char *key, const QStringList &list) {
        j.key(key);
        j.beginArray();
        for (const QString &id : list)
            j.value(id);
        j.endArray();
    };

    j.beginObject();
    j.field("@type", "ElectionResults.ElectionReport");
    j.field("Format", formatName(m_options.format));
    j.field("GeneratedDate", utcText(m_options.generated));
    j.field("Issuer", m_facts.issuer);
    j.field("IssuerAbbreviation", m_facts.issuerAbbreviation);
    if (m_facts.test)
        j.fieldBool("IsTest", *m_facts.test);
    if (!m_notes.isEmpty())
        j.field("Notes", m_notes.join(QLatin1Char(' ')));
    // Start and end are both 1: the report is complete in one part.
    j.field("SequenceStart", qint64(1));
    j.field("SequenceEnd", qint64(1));
    j.field("Status", m_status);
    j.field("VendorApplicationId", m_options.vendor);

    j.key("GpUnit");
    j.beginArray();
    // A booth's ComposingGpUnitIds name devices that are written only after the units, in the same
    // array; readers resolve them by id.
    for (const Unit &u : m_units) {
        j.beginObject();
        j.field("@id", u.id);
        j.field("@type", "ElectionResults.ReportingUnit");
        j.field("Type", u.type);
        if (!u.otherType.isEmpty())
            j.field("OtherType", u.otherType);
        text("Name", u.name);
        if (!u.number.isEmpty())
            j.field("Number", u.number);
        if (!u.composing.isEmpty())
            ids("ComposingGpUnitIds", u.composing);
        // Negative figures count as unset and are left out, while a 0 is written.
        if (u.subUnitsReported >= 0)
            j.field("SubUnitsReported", qint64(u.subUnitsReported));
        if (u.totalSubUnits >= 0)
            j.field("TotalSubUnits", qint64(u.totalSubUnits));
        if (u.votersRegistered >= 0)
            j.field("VotersRegistered", u.votersRegistered);
        // The constructor sets a count status on wards and booths but not on the jurisdiction.
        if (!u.countStatus.isEmpty()) {
            j.key("CountStatus");
            j.beginArray();
            j.beginObject();
            j.field("@type", "ElectionResults.CountStatus");
            j.field("Status", u.countStatus);
            j.field("Type", "total");
            j.endObject();
            j.endArray();
        }
        j.endObject();
    }
    for (const Device &d : m_devices) {
        j.beginObject();
        j.field("@id", d.id);
        j.field("@type", "ElectionResults.ReportingDevice");
        if (!d.serial.isEmpty())
            j.field("SerialNumber", d.serial);
        // Written even when manufacturer and model are empty, since it also carries the type.
        j.key("DeviceClass");
        j.beginObject();
        j.field("@type", "ElectionResults.DeviceClass");
        if (!d.manufacturer.isEmpty())
            j.field("Manufacturer", d.manufacturer);
        if (!d.model.isEmpty())
            j.field("Model", d.model);
        j.field("Type", "dre");
        j.endObject();
        j.endObject();
    }
    j.endArray();

    j.key("Election");
    j.beginArray();
    j.beginObject();
    j.field("@type", "ElectionResults.Election");
    // The jurisdiction, which the constructor places first and which is there even without wards.
    j.field("ElectionScopeId", m_units[0].id);
    text("Name", m_facts.name);
    j.field("StartDate", m_facts.date);
    j.field("EndDate", m_facts.date);
    j.field("Type", m_facts.type);
    j.key("Candidate");
    j.beginArray();
    for (const Candidate &k : m_candidates) {
        j.beginObject();
        j.field("@id", k.id);
        j.field("@type", "ElectionResults.Candidate");
        text("BallotName", k.ballotName);
        j.key("ExternalIdentifier");
        j.beginArray();
        j.beginObject();
        j.field("@type", "ElectionResults.ExternalIdentifier");
        j.field("Label", "CandList SlNo");
        j.field("Type", "local-level");
        j.field("Value", k.slNo);
        j.endObject();
        // The serial number is written for every candidate, the code only where there is one; its
        // OtherType says what the type "other" means here.
        if (!k.code.isEmpty()) {
            j.beginObject();
            j.field("@type", "ElectionResults.ExternalIdentifier");
            j.field("Label", "CandList Code");
            j.field("Type", "other");
            j.field("OtherType", "candidate-code");
            j.field("Value", k.code);
            j.endObject();
        }
        j.endArray();
        j.endObject();
    }
    j.endArray();
    j.key("Contest");
    j.beginArray();
    for (const Contest &c : m_contests) {
        j.beginObject();
        j.field("@id", c.id);
        j.field("@type", "ElectionResults.CandidateContest");
        j.field("Name", c.name);
        j.field("ElectionDistrictId", c.districtId);
        j.field("VotesAllowed", qint64(1));
        j.field("SubUnitsReported", qint64(c.subUnitsReported));
        j.field("TotalSubUnits", qint64(c.totalSubUnits));
        j.key("ContestSelection");
        j.beginArray();
        for (int s = 0; s < c.selections.size(); ++s) {
            const Selection &sel = c.selections[s];
            j.beginObject();
            j.field("@id", sel.id);
            j.field("@type", "ElectionResults.CandidateSelection");
            j.field("SequenceOrder", qint64(s) + 1);
            ids("CandidateIds", {sel.candidateId});
            // Stays an empty array for a candidate without counts, which differs from a count of
            // 0.
            j.key("VoteCounts");
            j.beginArray();
            for (const Count &n : sel.counts) {
                j.beginObject();
                j.field("@type", "ElectionResults.VoteCounts");
                j.field("GpUnitId", m_units[n.unit].id);
                j.field("Type", "total");
                j.field("Count", n.count);
                j.endObject();
            }
            j.endArray();
            j.endObject();
        }
        j.endArray();
        j.endObject();
    }
    j.endArray();
    j.endObject();
    j.endArray();
    j.endObject();
    // The buffer must be emptied before the newline, which bypasses it. Throwing here keeps
    // saveThrough() from committing a truncated file.
    if (!j.flush() || out.write("\n") != 1)
        throw OperationError(QStringLiteral("the results could not be written: %1").arg(out.errorString()));
}

// Writes the same lists as writeJson(), but in another order: XML schemas commonly fix the
// sequence of child elements, so keep the order of these calls. In a selection, for example,
// SequenceOrder and VoteCounts come before CandidateIds.
void NistResults::writeXml(QIODevice &out) const
{
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(1);
    const QString ns = QStringLiteral("NIST_V2_election_results_reporting.xsd");
    const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    const QString language = m_facts.language;
    auto text = [&](const QString &name, const QString &content) {
        x.writeStartElement(name);
        x.writeStartElement(QStringLiteral("Text"));
        x.writeAttribute(QStringLiteral("Language"), language);
        x.writeCharacters(xmlSafe(content));
        x.writeEndElement();
        x.writeEndElement();
    };
    auto element = [&](const QString &name, const QString &value) { x.writeTextElement(name, xmlSafe(value)); };

    x.writeStartDocument();
    // Both declarations come before the first start element, and the stream writer attaches them
    // to it. Elements written later without a prefix then fall in the default namespace.
    x.writeDefaultNamespace(ns);
    x.writeNamespace(xsi, QStringLiteral("xsi"));
    x.writeStartElement(ns, QStringLiteral("ElectionReport"));

    x.writeStartElement(QStringLiteral("Election"));
    for (const Candidate &k : m_candidates) {
        x.writeStartElement(QStringLiteral("Candidate"));
        x.writeAttribute(QStringLiteral("ObjectId"), k.id);
        text(QStringLiteral("BallotName"), k.ballotName);
        x.writeStartElement(QStringLiteral("ExternalIdentifier"));
        x.writeAttribute(QStringLiteral("Label"), QStringLiteral("CandList SlNo"));
        element(QStringLiteral("Type"), QStringLiteral("local-level"));
        element(QStringLiteral("Value"), k.slNo);
        x.writeEndElement();
        if (!k.code.isEmpty()) {
            x.writeStartElement(QStringLiteral("ExternalIdentifier"));
            x.writeAttribute(QStringLiteral("Label"), QStringLiteral("CandList Code"));
            element(QStringLiteral("Type"), QStringLiteral("other"));
            element(QStringLiteral("OtherType"), QStringLiteral("candidate-code"));
            element(QStringLiteral("Value"), k.code);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    for (const Contest &c : m_contests) {
        x.writeStartElement(QStringLiteral("Contest"));
        x.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("CandidateContest"));
        x.writeAttribute(QStringLiteral("ObjectId"), c.id);
        for (int s = 0; s < c.selections.size(); ++s) {
            const Selection &sel = c.selections[s];
            x.writeStartElement(QStringLiteral("ContestSelection"));
            x.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("CandidateSelection"));
            x.writeAttribute(QStringLiteral("ObjectId"), sel.id);
            element(QStringLiteral("SequenceOrder"), QString::number(s + 1));
            for (const Count &n : sel.counts) {
                x.writeStartElement(QStringLiteral("VoteCounts"));
                element(QStringLiteral("GpUnitId"), m_units[n.unit].id);
                element(QStringLiteral("Type"), QStringLiteral("total"));
                element(QStringLiteral("Count"), QString::number(n.count));
                x.writeEndElement();
            }
            element(QStringLiteral("CandidateIds"), sel.candidateId);
            x.writeEndElement();
        }
        element(QStringLiteral("ElectionDistrictId"), c.districtId);
        element(QStringLiteral("Name"), c.name);
        element(QStringLiteral("SubUnitsReported"), QString::number(c.subUnitsReported));
        element(QStringLiteral("TotalSubUnits"), QString::number(c.totalSubUnits));
        element(QStringLiteral("VotesAllowed"), QStringLiteral("1"));
        x.writeEndElement();
    }
    element(QStringLiteral("ElectionScopeId"), m_units[0].id);
    text(QStringLiteral("Name"), m_facts.name);
    element(QStringLiteral("StartDate"), m_facts.date);
    element(QStringLiteral("EndDate"), m_facts.date);
    element(QStringLiteral("Type"), m_facts.type);
    x.writeEndElement();   // Election

    element(QStringLiteral("Format"), formatName(m_options.format));
    element(QStringLiteral("GeneratedDate"), utcText(m_options.generated));
    for (const Unit &u : m_units) {
        x.writeStartElement(QStringLiteral("GpUnit"));
        x.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("ReportingUnit"));
        x.writeAttribute(QStringLiteral("ObjectId"), u.id);
        // One space-separated list. idPart() codes spaces, so an id cannot fall apart into two.
        if (!u.composing.isEmpty())
            element(QStringLiteral("ComposingGpUnitIds"), u.composing.join(QLatin1Char(' ')));
        text(QStringLiteral("Name"), u.name);
        if (!u.countStatus.isEmpty()) {
            x.writeStartElement(QStringLiteral("CountStatus"));
            element(QStringLiteral("Status"), u.countStatus);
            element(QStringLiteral("Type"), QStringLiteral("total"));
            x.writeEndElement();
        }
        if (!u.number.isEmpty())
            element(QStringLiteral("Number"), u.number);
        if (u.subUnitsReported >= 0)
            element(QStringLiteral("SubUnitsReported"), QString::number(u.subUnitsReported));
        if (u.totalSubUnits >= 0)
            element(QStringLiteral("TotalSubUnits"), QString::number(u.totalSubUnits));
        element(QStringLiteral("Type"), u.type);
        if (!u.otherType.isEmpty())
            element(QStringLiteral("OtherType"), u.otherType);
        if (u.votersRegistered >= 0)
            element(QStringLiteral("VotersRegistered"), QString::number(u.votersRegistered));
        x.writeEndElement();
    }
    for (const Device &d : m_devices) {
        x.writeStartElement(QStringLiteral("GpUnit"));
        x.writeAttribute(xsi, QStringLiteral("type"), QStringLiteral("ReportingDevice"));
        x.writeAttribute(QStringLiteral("ObjectId"), d.id);
        x.writeStartElement(QStringLiteral("DeviceClass"));
        if (!d.manufacturer.isEmpty())
            element(QStringLiteral("Manufacturer"), d.manufacturer);
        if (!d.model.isEmpty())
            element(QStringLiteral("Model"), d.model);
        element(QStringLiteral("Type"), QStringLiteral("dre"));
        x.writeEndElement();
        if (!d.serial.isEmpty())
            element(QStringLiteral("SerialNumber"), d.serial);
        x.writeEndElement();
    }
    element(QStringLiteral("Issuer"), m_facts.issuer);
    element(QStringLiteral("IssuerAbbreviation"), m_facts.issuerAbbreviation);
    // The optional itself is tested first: false is written as "false", and only an unknown value
    // leaves the element out.
    if (m_facts.test)
        element(QStringLiteral("IsTest"), *m_facts.test ? QStringLiteral("true") : QStringLiteral("false"));
    if (!m_notes.isEmpty())
        element(QStringLiteral("Notes"), m_notes.join(QLatin1Char(' ')));
    element(QStringLiteral("SequenceStart"), QStringLiteral("1"));
    element(QStringLiteral("SequenceEnd"), QStringLiteral("1"));
    element(QStringLiteral("Status"), m_status);
    element(QStringLiteral("VendorApplicationId"), m_options.vendor);
    x.writeEndElement();
    x.writeEndDocument();
    // One check at the end is enough, as the writer keeps its error state after a failed write.
    if (x.hasError())
        throw OperationError(QStringLiteral("the results could not be written: %1").arg(out.errorString()));
}
