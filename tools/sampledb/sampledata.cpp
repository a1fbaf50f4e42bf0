// SPDX-License-Identifier: GPL-3.0-or-later
#include "sampledb/sampledata.h"

#include "common/errors.h"
#include "database/bulkwriter.h"
#include "database/electiondatabase.h"
#include "database/electionschema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <random>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Fills a new election database with made-up voters, candidates, zero results, election details
// and booth units, and gives it its final name only once it is complete. writeSampleDatabase
// checks the options and the target, then has Writer build the content in a temporary file beside
// it. Writer draws from one Generator, so the order of the draws shapes the data, and it carries
// the booths and candidate numbers it made from one table to the next. The finished file is synced
// and then renamed.
const char *const maleNames[] = {
    "Anil",   "Ramesh",  "Suresh", "Mahesh", "Rajesh",   "Vijay",     "Sanjay",   "Prakash", "Ravi",   "Kiran",
    "Arjun",  "Rahul",   "Amit",   "Sunil",  "Ganesh",   "Venkatesh", "Srinivas", "Manoj",   "Deepak", "Harish",
    "Naveen", "Praveen", "Sachin", "Ajay",   "Mohan",    "Gopal",     "Krishna",  "Murali",  "Balaji", "Raghu",
    "Imran",  "Salim",   "Joseph", "Thomas", "Gurpreet", "Harjit",    "Debashis", "Subhash", "Pranab", "Nitin"};
const char *const femaleNames[] = {"Anita",    "Sunita",  "Kavita",   "Lakshmi", "Priya",  "Deepa",  "Meena",
                                   "Radha",    "Sita",    "Geeta",    "Rekha",   "Asha",   "Usha",   "Pooja",
                                   "Neha",     "Swati",   "Shalini",  "Divya",   "Anjali", "Sarita", "Savitri",
                                   "Padma",    "Jyoti",   "Nirmala",  "Kamala",  "Fatima", "Ayesha", "Mary",
                                   "Harpreet", "Manjula", "Vasanthi", "Bhavana", "Sujata", "Rupa",   "Shobha"};
const char *const lastNames[] = {
    "Patil",  "Deshmukh",  "Kulkarni",   "Joshi",     "Sharma",  "Verma",  "Gupta",  "Singh",  "Yadav",
    "Reddy",  "Naidu",     "Rao",        "Iyer",      "Iyengar", "Nair",   "Menon",  "Pillai", "Das",
    "Ghosh",  "Banerjee",  "Chatterjee", "Mukherjee", "Sen",     "Bose",   "Patel",  "Shah",   "Mehta",
    "Desai",  "Jadhav",    "Pawar",      "Shinde",    "Gowda",   "Hegde",  "Shetty", "Kamath", "Khan",
    "Sheikh", "Fernandes", "D'Souza",    "Gill",      "Sandhu",  "Mishra", "Tiwari", "Pandey", "Choudhary"};
const char *const cities[] = {"Pune",    "Nashik",   "Nagpur",     "Kolhapur",   "Mysuru",   "Hubballi",     "Belagavi",
                              "Madurai", "Salem",    "Vijayawada", "Guntur",     "Warangal", "Kochi",        "Thrissur",
                              "Indore",  "Bhopal",   "Jaipur",     "Udaipur",    "Lucknow",  "Kanpur",       "Patna",
                              "Ranchi",  "Guwahati", "Cuttack",    "Coimbatore", "Nellore",  "Visakhapatnam"};
const char *const streets[] = {"Gandhi Road",     "Nehru Nagar",  "Station Road",  "MG Road",      "Shivaji Chowk",
                               "Tilak Road",      "Main Bazaar",  "Temple Street", "Market Road",  "Lake View Road",
                               "Ambedkar Colony", "Subhash Marg", "Church Street", "College Road", "Rajiv Nagar",
                               "Indira Colony",   "Azad Nagar",   "Patel Chowk"};
const char *const localities[] = {"Near Bus Stand",   "Opp. Post Office", "Behind Ram Mandir", "Near Water Tank",
                                  "Ward Office Lane", "Opp. Govt School", "Near Railway Gate", "Behind Masjid",
                                  "Near Panchayat",   "Old Town",         "New Colony",        "Near Church",
                                  "Opp. Bank"};
const char *const symbolCodes[] = {"LAMP", "KITE", "BOAT", "DRUM",  "STAR", "BELL", "TREE",   "WHEEL",
                                   "KEY",  "CUP",  "FAN",  "CLOCK", "BOOK", "PEN",  "LADDER", "TRUMPET"};

// The day the ages are counted on, fixed so that the output depends on the seed alone.
const QDate referenceDate(2024, 1, 1);

// Draws everything from one random stream. Each call moves the stream on, so adding, removing or
// reordering a call changes all the values drawn after it. Pass it by reference: a copy would
// repeat the values the original is about to give.
class Generator
{
public:
    explicit Generator(quint32 seed) : m_rng(seed) {}

    // n has to be at least 1, as zero would divide by zero. The C++ standard fixes the numbers
    // mt19937 gives for a seed, and the remainder keeps that, whereas
    // std::uniform_int_distribution may differ between standard libraries. The slight preference
    // for low values does not matter for sample data.
    int below(int n) { return int(m_rng() % quint32(n)); }
    // Both ends are included: between(1, 28) is 1 plus a value from 0 to 27.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The length comes from the array's type, so a table can grow without a count to update. A
    // changed length does change what the same seed picks. The entries are read as Latin-1, so
    // other characters would come out wrong.
    template <size_t N> QString pick(const char *const (&list)[N]) { return QString::fromLatin1(list[below(int(N))]); }

    // A date of birth, "dd/mm/yyyy", for someone of this age on the reference date.
    QString dobFor(int age)
    {
        // Age 42 gives the year 2024 - 1 - 42 = 1981: someone born in March 1981 turned 42 in 2023
        // and is still 42 on the reference date. Days stop at 28 because every month has that
        // many.
        const QDate d(referenceDate.year() - 1 - age, between(1, 12), between(1, 28));
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    QString address1()
    {
        switch (below(3)) {
        case 0: return QStringLiteral("%1, %2").arg(between(1, 250)).arg(pick(streets));
        case 1:
            return QStringLiteral("%1-%2-%3, %4")
                .arg(between(1, 12))
                .arg(between(1, 9))
                .arg(between(1, 400))
                .arg(pick(streets));
        default: return QStringLiteral("Flat %1, %2").arg(between(1, 40)).arg(pick(streets));
        }
    }
    QString address2(int pin) { return QStringLiteral("%1, %2").arg(pick(localities)).arg(pin); }

private:
    std::mt19937 m_rng;
};

// The middle name is a QVariant because one of the fixed rows needs a null there, and
// insertVariants takes it as it is.
struct Person
{
    QString fname;
    QVariant mname;
    QString lname;
    QString sex;
    int age = 0;
};

// Uses a varying number of draws, since a person without a middle name skips one pick. minAge must
// not be above 99, or the range for the age is empty.
Person randomPerson(Generator &g, int minAge)
{
    Person p;
    const bool male = g.below(2) == 0;
    p.sex = male ? QStringLiteral("M") : QStringLiteral("F");
    p.fname = male ? g.pick(maleNames) : g.pick(femaleNames);
    // The father's or husband's name; many voters have none on the roll.
    p.mname = g.below(5) == 0 ? QString(QLatin1String("")) : g.pick(maleNames);
    p.lname = g.pick(lastNames);
    p.age = g.between(minAge, 99);
    return p;
}

// Drawn once for each booth, so that all the ordinary voters of a booth share its ward, city and
// PIN.
struct Booth
{
    int ward;
    QString city;
    int pin;
};

// Writes the whole database at m_path in one run(). The object is meant for a single run, as
// m_booths and m_candidateNumbers are appended to and never cleared.
class Writer
{
public:
    Writer(const QString &path, const SampleOptions &opts) : m_path(path), m_opts(opts), m_gen(opts.seed) {}

    // Throws OperationError.
    void run()
    {
        ElectionSchema::createDatabase(m_path, true);
        // The booths come before the voters, who look them up by index. The PIN lies between
        // 400001 and 599999.
        for (int b = 0; b < m_opts.booths; ++b)
            m_booths.push_back(Booth{m_gen.between(1, 99), m_gen.pick(cities), 400000 + m_gen.between(1, 199999)});

        // The file is built under a temporary name and synced before it is renamed into place:
        // no sync per commit is needed while it is written.
        BulkWriter writer(m_path, BulkWriter::Options{false});
        // One transaction spans all five tables, so an exception on the way leaves before the
        // commit. Candidates have to be written before results, which use the numbers collected
        // there. The writer is local, so it is gone before writeSampleDatabase looks for a
        // leftover log.
        writer.begin();
        writeVoters(writer);
        writeCandidates(writer);
        writeResults(writer);
        writeElectionInfo(writer);
        writeBoothUnits(writer);
        writer.commit();
    }

private:
    void writeVoters(BulkWriter &writer)
    {
        writer.startTable(ElectionDatabase::voters().name, BulkWriter::Mode::Append);
        // Rounds up, so that the last voter still falls into an existing booth: 1000 voters in 12
        // booths make 84 each, and rounding down to 83 would put voter 1000 in a thirteenth. Later
        // booths can be short or stay without voters. Zero voters give 0 here, but then the loop
        // that divides by it does not run.
        const int perBooth = (m_opts.voters + m_opts.booths - 1) / m_opts.booths;
        for (int row = 1; row <= m_opts.voters; ++row) {
            const int boothIndex = (row - 1) / perBooth;
            const Booth &booth = m_booths.at(boothIndex);
            // Row 1000 at 84 per booth has index 999 / 84 = 11, so booth 12, and serial number 999
            // % 84 + 1 = 76. The serial starts again at 1 in each booth.
            QVariant ward = booth.ward, boothNo = boothIndex + 1, city = booth.city, slNo = (row - 1) % perBooth + 1;
            // The random values are drawn for the fixed rows as well and then overwritten, so
            // editing the text of a fixed row leaves the rows after it unchanged.
            Person p = randomPerson(m_gen, 18);
            QString dob = m_gen.dobFor(p.age);
            QVariant addr1 = m_gen.address1(), addr2 = m_gen.address2(booth.pin);
            // Rows at fixed positions carry known content for tests. A sample with fewer voters
            // than such a position simply lacks that row.
            switch (row) {
            case SampleRows::Ordinary:
                ward = 7;
                p = Person{QStringLiteral("Anil"), QStringLiteral("Ramesh"), QStringLiteral("Patil"),
                           QStringLiteral("M"), 42};
                dob = QStringLiteral("14/03/1981");
                addr1 = QStringLiteral("14, Shivaji Nagar");
                addr2 = QStringLiteral("Near Bus Stand, 411005");
                break;
            case SampleRows::ExactWidth:
                ward = 99;
                boothNo = 99;
                city = QStringLiteral("Tiruchirappalli");
                slNo = 1000;
                p = Person{QStringLiteral("Sivasubramanian"), QStringLiteral("Lakshminarayana"),
                           QStringLiteral("Venkataraghavan"), QStringLiteral("M"), 100};
                dob = QStringLiteral("15/08/1923");
                addr1 = QStringLiteral("Door 3-14, Gandhi Bazaar Rd");
                addr2 = QStringLiteral("Near Old Water Tank, Ward 9");
                break;
            case SampleRows::OverWidth:
                // Each value is longer than its counterpart in the exact-width row: ward 100
                // against 99, an 18-letter city against 15, "Male" against "M". Age and birth date
                // are not meant to agree.
                ward = 100;
                boothNo = 100;
                city = QStringLiteral("Thiruvananthapuram");
                slNo = 10000;
                p = Person{QStringLiteral("Venkatasubramanian"), QStringLiteral("Satyanarayanamurthy"),
                           QStringLiteral("Venkatachalapathy"), QStringLiteral("Male"), 1000};
                dob = QStringLiteral("01/01/1900");
                addr1 = QStringLiteral("Flat 1204, Tower C, Prestige Lakeside Habitat");
                addr2 = QStringLiteral("Varthur Main Road, Whitefield, Bengaluru 560087");
                break;
            case SampleRows::EmptyMiddleName: p.mname = QString(QLatin1String("")); break;
            // A null variant that still has the string type, distinct from a string without
            // characters.
            case SampleRows::NullValue: p.mname = QVariant(QMetaType::fromType<QString>()); break;
            default: break;
            }
            // The values are given by position, so their order has to match the columns of the
            // voters table.
            writer.insertVariants(
                {ward, boothNo, city, slNo, p.fname, p.mname, p.lname, p.sex, p.age, dob, addr1, addr2});
        }
    }

    void writeCandidates(BulkWriter &writer)
    {
        writer.startTable(ElectionDatabase::candidates().name, BulkWriter::Mode::Append);
        // One ward and one PIN are drawn for the whole list, so the ordinary candidates all stand
        // in the same ward. Only the fixed rows below name another.
        const int ward = m_gen.between(1, 99);
        const int pin = 400000 + m_gen.between(1, 199999);
        for (int row = 1; row <= m_opts.candidates; ++row) {
            QVariant wardNo = ward, slNo = row;
            // Candidates are at least 25, voters at least 18.
            Person p = randomPerson(m_gen, 25);
            QString dob = m_gen.dobFor(p.age);
            QVariant addr1 = m_gen.address1(), addr2 = m_gen.address2(pin);
            QString code = m_gen.pick(symbolCodes);
            switch (row) {
            case SampleRows::ExactWidth:
                wardNo = 99;
                slNo = 1000;
                p = Person{QStringLiteral("Chandrasekharan"), QStringLiteral("Balasubramanian"),
                           QStringLiteral("Jagannathachari"), QStringLiteral("M"), 100};
                dob = QStringLiteral("26/01/1923");
                addr1 = QStringLiteral("Door 13-14, Mahatma Gandhi Rd");
                addr2 = QStringLiteral("Opp. Panchayat Office, Kothur");
                code = QStringLiteral("LAMP");
                break;
            case SampleRows::OverWidth:
                wardNo = 100;
                // The serial number differs from the row here, and results are stored under the
                // serial number.
                slNo = 10000;
                p = Person{QStringLiteral("Satyanarayanarao"), QStringLiteral("Purushothamachari"),
                           QStringLiteral("Kondapallivenkata"), QStringLiteral("Female"), 1000};
                dob = QStringLiteral("01/01/1900");
                addr1 = QStringLiteral("Plot 47, Sri Venkateswara Nagar");
                addr2 = QStringLiteral("Varthur Main Road, Whitefield, Bengaluru 560087");
                code = QStringLiteral("INDEPENDENT-SEWING-MACHINE");
                break;
            case SampleRows::EmptyMiddleName: p.mname = QString(QLatin1String("")); break;
            // The null sits in the second address line here, while the voters' null row has it in
            // the middle name.
            case SampleRows::NullValue: addr2 = QVariant(QMetaType::fromType<QString>()); break;
            default: break;
            }
            // Collected after the switch, so that the list holds the numbers actually stored, 1000
            // and 10000 included, and not the row counter.
            m_candidateNumbers.push_back(slNo.toInt());
            writer.insertVariants({wardNo, slNo, p.fname, p.mname, p.lname, p.sex, p.age, dob, addr1, addr2, code});
        }
    }

    void writeResults(BulkWriter &writer)
    {
        writer.startTable(ElectionDatabase::results().name, BulkWriter::Mode::Append);
        // Every booth gets a row for every candidate, with a count of zero: 12 booths and 8
        // candidates make 96 rows. Without candidates the table stays without rows.
        for (int b = 1; b <= m_opts.booths; ++b) {
            for (int cand : m_candidateNumbers)
                writer.insertVariants({b, cand, 0});
        }
    }

    // A sample is a test election: the exports say so.
    void writeElectionInfo(BulkWriter &writer)
    {
        writer.startTable(ElectionSchema::electionInfo().name, BulkWriter::Mode::Append);
        // Name and value pairs, one row for each. The election date repeats referenceDate as text,
        // so the two have to be changed together.
        const QList<QVariantList> rows{{QStringLiteral("ElectionName"), QStringLiteral("Sample municipal election")},
                                       {QStringLiteral("ElectionDate"), QStringLiteral("2024-01-01")},
                                       {QStringLiteral("ElectionType"), QStringLiteral("general")},
                                       {QStringLiteral("Issuer"), QStringLiteral("Sample Returning Office")},
                                       {QStringLiteral("IssuerAbbreviation"), QStringLiteral("SRO")},
                                       {QStringLiteral("Jurisdiction"), QStringLiteral("Sample Municipality")},
                                       {QStringLiteral("Test"), QStringLiteral("1")}};
        for (const QVariantList &row : rows)
            writer.insertVariants(row);
    }

    // Every booth's unit, with a serial number of its own.
    void writeBoothUnits(BulkWriter &writer)
    {
        writer.startTable(ElectionSchema::boothUnits().name, BulkWriter::Mode::Append);
        // The number is padded to five digits: booth 7 becomes KBU-00007. The width is a minimum,
        // so booth 100000 keeps its six digits and the serial numbers stay distinct.
        for (int b = 1; b <= m_opts.booths; ++b)
            writer.insertVariants({b, QStringLiteral("KBU-%1").arg(b, 5, 10, QLatin1Char('0')),
                                   QStringLiteral("Sample Booth Units"), QStringLiteral("BU-2")});
    }

    QString m_path;
    SampleOptions m_opts;
    Generator m_gen;
    QList<Booth> m_booths;
    QList<int> m_candidateNumbers;
};

// SQLite keeps its write-ahead log, shared memory and rollback journal beside the database under
// these suffixes. A file that does not exist is no error, as the result of remove() is ignored.
void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

// fsync() returns once the system has handed the file's contents to the disk. Without it, a power
// cut after the rename could leave the final name on a file whose data never arrived. On other
// systems nothing is done and the call reports success.
bool syncFile(const QString &path)
{
#ifdef Q_OS_UNIX
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return ::fsync(f.handle()) == 0;
#else
    Q_UNUSED(path);
    return true;
#endif
}

}   // namespace

// The checks that need no writing come first, so a refused call leaves the folder as it was. From
// the build on, each failure returned here removes the temporary files before it reports. error
// may be null, and it is set only together with Failed.
SampleResult writeSampleDatabase(const QString &path, const SampleOptions &opts, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return SampleResult::Failed;
    };
    // At least one booth is required because the voters are divided among the booths.
    if (opts.voters < 0 || opts.candidates < 0 || opts.booths < 1)
        return failed(QStringLiteral("the counts must not be negative and there must be at least one booth"));
    if (QFileInfo::exists(path) && !opts.overwrite)
        return SampleResult::AlreadyExists;
    // Checked ahead of the build so that the user gets a message naming the missing folder.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return failed(QStringLiteral("%1: the folder %2 does not exist; create it first (mkdir -p \"%2\")")
                          .arg(path, QDir::toNativeSeparators(folder.absoluteFilePath())));

    // Lies in the same folder as the target, so the rename stays within one file system and need
    // not copy. Remains of an interrupted run are cleared before the build begins.
    const QString part = path + QLatin1String(".part");
    removeDatabaseFiles(part);
    try {
        Writer(part, opts).run();
    } catch (const OperationError &e) {
        removeDatabaseFiles(part);
        // Both texts go into one arg() call, so a "%2" inside the path is not replaced by the
        // message.
        return failed(QStringLiteral("%1: %2").arg(path, e.message()));
    }
    // The last connection's close checkpoints the WAL into the file and removes it; the file
    // alone is then the whole database.
    if (QFileInfo::exists(part + QLatin1String("-wal"))) {
        removeDatabaseFiles(part);
        return failed(QStringLiteral("%1: the write-ahead log was left behind").arg(path));
    }
    // The build ran without a sync for each commit, so this single one has to come before the
    // rename.
    if (!syncFile(part)) {
        removeDatabaseFiles(part);
        return failed(QStringLiteral("%1: cannot flush the file to disk").arg(path));
    }
    // A log left by an earlier database of this name would be replayed into the new one.
    removeDatabaseFiles(path);
    // QFile::rename() does not replace an existing file, which is another reason why the old
    // database is removed first.
    if (!QFile::rename(part, path)) {
        removeDatabaseFiles(part);
        return failed(QStringLiteral("%1: cannot rename %2 into place").arg(path, part));
    }
    return SampleResult::Written;
}
