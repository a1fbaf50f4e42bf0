// SPDX-License-Identifier: GPL-3.0-or-later
// The operator's languages: which one a choice comes to, the catalogues loaded, and the window,
// its dialogs and the report under a pseudo-language in which every translated text is marked
// and 40 % longer: an unmarked text was never translated, a text wider than its place is cut.
#include "../dataio/importfixtures.h"
#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "common/displaytext.h"
#include "common/language.h"
#include "config/portproperties.h"
#include "config/propertiesdialog.h"
#include "config/settingsstore.h"
#include "database/resultsreadout.h"
#include "dataio/importdialog.h"
#include "dataio/reportdocument.h"
#include "dataio/resultsreport.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/scriptedprompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRawFont>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

using namespace ImportFixtures;

namespace {

// Tests language choice and catalogue loading by themselves, then puts PseudoTranslator in front
// of the catalogues to find texts that bypass translation. Since it wraps a text in these two
// brackets, one with words but no opening bracket was never asked for, and the added length shows
// up labels and buttons that are too narrow. problemsIn() walks a widget tree for both,
// menuProblems() walks the menus for the first. pseudo() has to run before the window, dialog or
// report is built, and cleanup() takes it out and returns to English after each case.
const QChar Open(0x27E6), Close(0x27E7);

// Every text asked for comes back marked and 40 % longer; the marks go around the text itself
// (inside any tags at its ends), so that a rich text still renders and a line of it reads marked.
class PseudoTranslator : public QTranslator
{
public:
    // The base class calls itself empty while no catalogue is loaded, and installTranslator() then
    // sends no LanguageChange event.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *source, const char *, int) const override
    {
        const QString text = QString::fromUtf8(source);
        qsizetype first = -1, last = -1;
        bool inTag = false;
        // Finds the first and last characters that are neither inside a tag nor a space. With Yes
        // between a bold tag and its end tag, 10 characters in all, these are 3 and 5, so marks
        // and padding go between the tags.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('<'))
                inTag = true;
            else if (text[i] == QLatin1Char('>'))
                inTag = false;
            else if (!inTag && !text[i].isSpace()) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        // Nothing but tags and spaces: left unmarked, as there is no text to put the marks around.
        if (first < 0)
            return text;
        // Two fifths of the whole length, tags included, rounded up: 10 characters give 24 / 5 =
        // 4, and 2 give 8 / 5 = 1.
        const QString padding(qMax<qsizetype>(1, (text.size() * 2 + 4) / 5), QLatin1Char('~'));
        return text.left(first) + Open + text.mid(first, last - first + 1) + padding + Close + text.mid(last + 1);
    }
};

// Two letters are the least that counts as a word, so numbers, punctuation and a lone letter such
// as the "F" of a voter row need no translation.
bool hasWords(const QString &text)
{
    int letters = 0;
    for (const QChar c : text)
        letters += c.isLetter() ? 1 : 0;
    return letters >= 2;
}

// Texts that are data or names rather than the program's words.
bool isData(const QString &text)
{
    // The names must match whole, ports by their prefix. In problemsIn() a match exempts a text
    // from the width check as well as from the mark.
    static const QStringList names{QStringLiteral("English"), QStringLiteral("हिन्दी"), QStringLiteral("मराठी"),
                                   QStringLiteral("Data1"), QStringLiteral("Kestrun Terminal")};
    return names.contains(text) || text.startsWith(QLatin1String("/dev/")) || text.startsWith(QLatin1String("Com"));
}

// The problems of the visible texts under `root`: untranslated ones and ones cut by their place.
QStringList problemsIn(QWidget *root)
{
    QStringList problems;
    // Adds up to two problems for a text. Callers pass 0 and 0 where only the mark matters, so
    // that the width comparison cannot fail. The mnemonic's & is dropped first, as it would keep a
    // name such as "English" from matching in isData().
    auto check = [&](const QString &where, const QString &raw, int needed, int width) {
        const QString text = QString(raw).remove(QLatin1Char('&'));
        if (!hasWords(text) || isData(text))
            return;
        if (!text.contains(Open))
            problems << QStringLiteral("%1: not translated: \"%2\"").arg(where, text);
        if (needed > width)
            problems << QStringLiteral("%1: cut (%2 wide, needs %3): \"%4\"")
                            .arg(where, QString::number(width), QString::number(needed), text);
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        // isVisibleTo() asks whether the widget would show once the root does. Pages behind the
        // current tab count as hidden, so of those only the tab captions are read, from the
        // QTabWidget itself.
        if (!w->isVisibleTo(root) && w != root)
            continue;
        const QString where =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (w->isWindow())
            check(where + QStringLiteral(" (title)"), w->windowTitle(), 0, 0);
        if (auto *label = qobject_cast<QLabel *>(w)) {
            const bool rich = label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text());
            // Turns rich text into what the reader sees, so that tag names do not count as words.
            QTextDocument plain;
            plain.setHtml(label->text());
            const QString shown = rich ? plain.toPlainText() : label->text();
            // A label that wraps takes the lines it needs; one that does not must have the width.
            const bool fixedWidth =
                !label->wordWrap() && label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored;
            // sizeHint() is the width the unwrapped text needs. Wrapping labels pass 0, and so do
            // those with an Ignored policy, whose width is compared with the bare text further
            // down.
            check(where, shown, fixedWidth ? label->sizeHint().width() : 0, label->width());
            // The status bar's panels end a text too long for them in "…".
            if (label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored && !label->wordWrap()
                && label->fontMetrics().horizontalAdvance(shown) > label->contentsRect().width())
                problems << QStringLiteral("%1: elided: \"%2\"").arg(where, shown);
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            check(where, button->text(), button->text().isEmpty() ? 0 : button->sizeHint().width(), button->width());
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            check(where, box->title(), box->fontMetrics().horizontalAdvance(box->title()), box->width());
        } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                check(where, tabs->tabText(i), 0, 0);
        } else if (auto *dock = qobject_cast<QDockWidget *>(w)) {
            check(where, dock->windowTitle(), 0, 0);
        }
    }
    return problems;
}

// Walks submenus by recursion, with the path growing to show where a text sits. Menus are not
// visible widgets while closed, so problemsIn() does not reach their entries. Without hasWords()
// in the test, an entry with no text at all is reported too.
QStringList menuProblems(const QList<QAction *> &actions, const QString &path)
{
    QStringList problems;
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        const QString text = a->text().remove(QLatin1Char('&'));
        if (!text.contains(Open) && !isData(text))
            problems << QStringLiteral("%1 > %2: not translated").arg(path, text);
        if (a->menu())
            problems << menuProblems(a->menu()->actions(), path + QStringLiteral(" > ") + text);
    }
    return problems;
}

}   // namespace

class TstLanguages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choiceResolves_data();
    void choiceResolves();
    void cataloguesLoad_data();
    void cataloguesLoad();
    void windowUnderPseudoLanguage();
    void dialogsUnderPseudoLanguage();
    void reportUnderPseudoLanguage();
    void devanagariNameInPreview();
    void devanagariNameInVoterGrid();
    void messagesUnderPseudoLanguage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PseudoTranslator> m_pseudo;
    // An installed translator is asked before those installed earlier, so this one answers for the
    // catalogues as well. Texts fetched before the call stay unmarked unless a widget fetches them
    // again.
    void pseudo()
    {
        m_pseudo = std::make_unique<PseudoTranslator>();
        QCoreApplication::installTranslator(m_pseudo.get());
    }
};

// Each case and each data row gets an empty folder, so no settings file or database carries over.
void TstLanguages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TstLanguages::cleanup()
{
    if (m_pseudo)
        QCoreApplication::removeTranslator(m_pseudo.get());
    m_pseudo.reset();
    // cataloguesLoad() leaves Hindi or Marathi installed, which would otherwise reach into the
    // next case.
    Language::install(QStringLiteral("en"));
}

void TstLanguages::choiceResolves_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("code");
    QTest::newRow("system Hindi") << "" << QStringList{"hi-IN"} << "hi";
    QTest::newRow("system Marathi, as LANG writes it") << "system" << QStringList{"mr_IN"} << "mr";
    QTest::newRow("first language the program speaks") << "" << QStringList{"ta-IN", "mr-IN", "en-IN"} << "mr";
    QTest::newRow("system language not spoken: English") << "" << QStringList{"ta-IN", "C"} << "en";
    QTest::newRow("chosen over the system's") << "en" << QStringList{"hi-IN"} << "en";
    QTest::newRow("chosen, any case and spaces") << " MR " << QStringList{"en-US"} << "mr";
    // An unknown choice falls through to the system's list, not straight to English.
    QTest::newRow("unknown choice: the system's") << "de" << QStringList{"hi"} << "hi";
}

void TstLanguages::choiceResolves()
{
    QFETCH(QString, choice);
    QFETCH(QStringList, system);
    QFETCH(QString, code);
    // The system's languages are passed in, so the result does not depend on the machine the test
    // runs on.
    QCOMPARE(Language::resolve(choice, system), code);
}

// The compiled catalogues load and translate, numbers follow the language; English loads none.
void TstLanguages::cataloguesLoad_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("number");
    QTest::newRow("en") << "en"
                        << "E&xit"
                        << "1,234,567";
    // Both group digits the Indian way, the last three and then pairs, so 1234567 becomes
    // 12,34,567; Marathi also writes them in Devanagari digits.
    QTest::newRow("hi") << "hi" << QStringLiteral("बाहर निकलें (&X)") << "12,34,567";
    QTest::newRow("mr") << "mr" << QStringLiteral("बाहेर पडा (&X)") << QStringLiteral("१२,३४,५६७");
}

void TstLanguages::cataloguesLoad()
{
    QFETCH(QString, code);
    QFETCH(QString, exit);
    QFETCH(QString, number);
    QCOMPARE(Language::install(code), code);
    QCOMPARE(commandCaption(Command::FileExit), exit);
    QCOMPARE(DisplayText::number(1234567), number);
    // Qt's own buttons speak the language too.
    if (code != QLatin1String("en"))
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"));
}

void TstLanguages::windowUnderPseudoLanguage()
{
    // The voter's names are digits, so that data shown in the window is not taken for untranslated
    // words.
    makeDatabase(m_dir->filePath("election1.mdb"), {{7, 1, "9", 1, "8", "", "8", "F", 30, "", "", ""}}, {},
                 {{1, 1, 5}});
    pseudo();
    SettingsStore settings(m_dir->filePath("settings.ini"));
    ScriptedPrompter prompter;
    FakeClock clock;
    // Services takes plain pointers to the prompter, clock and settings, so these are declared
    // before the window and outlive it; the device is handed over, which is why s has to be moved.
    MainWindow::Services s;
    s.prompter = &prompter;
    s.clock = &clock;
    s.settings = &settings;
    s.device = std::make_unique<FakeSerialDevice>();
    s.databasePath = m_dir->filePath("election1.mdb");
    MainWindow window(std::move(s));
    window.resize(1280, 1024);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // problemsIn() passes over hidden widgets, so the board and the monitor are triggered before
    // the check.
    window.session().trigger(Command::BoothBoard);
    window.session().trigger(Command::MonitorPane);
    QStringList problems = menuProblems(window.menuBar()->actions(), QStringLiteral("menu"));
    problems << problemsIn(&window);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TstLanguages::dialogsUnderPseudoLanguage()
{
    pseudo();
    SettingsStore settings(m_dir->filePath("settings.ini"));
    PortProperties shown;
    shown.settings = QStringLiteral("9600,n,8,1");
    shown.commPort = 1;
    PropertiesDialog properties(shown, settings, [](const PortProperties &) { return true; });
    properties.show();
    QVERIFY(QTest::qWaitForWindowExposed(&properties));
    QStringList problems = problemsIn(&properties);

    ScriptedPrompter prompter;
    ImportDialog import(prompter);
    import.resize(1000, 700);
    import.show();
    QVERIFY(QTest::qWaitForWindowExposed(&import));
    problems << problemsIn(&import);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Every line of the report that holds words is one of its translated texts (the data here has
// no words: the booth and candidate numbers and counts).
void TstLanguages::reportUnderPseudoLanguage()
{
    const QString db = m_dir->filePath("election1.mdb");
    makeDatabase(db, {{7, 1, "9", 1, "8", "", "8", "F", 30, "", "", ""}}, {}, {{1, 1, 5}, {2, 1, 3}});
    pseudo();
    const ReportDocument document(ResultsReport::build(ResultsReadout::read(db)));
    QTextDocument text;
    text.setHtml(document.html());
    QStringList untranslated;
    for (const QString &line : text.toPlainText().split(QLatin1Char('\n'))) {
        // The database's file name is data with letters in it, so it is taken out before the line
        // is judged.
        if (hasWords(QString(line).remove(QStringLiteral("election1.mdb"))) && !line.contains(Open))
            untranslated << line;
    }
    QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    // Without this an empty report would pass, having no line to complain of.
    QVERIFY(text.toPlainText().contains(Open + QStringLiteral("Results report")));
}

// A name in Devanagari shows in the import preview as read from a UTF-8 file; a font with
// Devanagari is there to draw it.
void TstLanguages::devanagariNameInPreview()
{
    QVERIFY2(!QFontDatabase::families(QFontDatabase::Devanagari).isEmpty(),
             "no Devanagari font is installed (fonts-noto-core)");
    makeDatabase(m_dir->filePath("election1.mdb"));
    writeFile(m_dir->filePath("voters.csv"), "Ward No,Booth No,Sl No,First Name,Last Name\n7,3,1,अमोल,पाटील\n");
    ScriptedPrompter prompter;
    ImportDialog dialog(prompter);
    // Set up before the file is given, so that a preview shown at once is counted too.
    QSignalSpy shown(&dialog, &ImportDialog::previewShown);
    dialog.setSourceFile(m_dir->filePath("voters.csv"));
    // Both conditions are needed: reading may go on after a first preview, and no preview need
    // have been shown when it ends. Each pass waits for one more signal, up to 20 seconds.
    while (dialog.reading() || shown.isEmpty())
        QVERIFY(shown.wait(20000));
    auto *grid = dialog.findChild<QTableWidget *>(QStringLiteral("grdPreview"));
    QVERIFY(grid && grid->rowCount() == 1);
    QStringList cells;
    // An unset cell has no item and counts as empty text. All columns are gathered, so the order
    // in which the preview lays them out does not matter.
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(0, c) ? grid->item(0, c)->text() : QString());
    QVERIFY2(cells.contains(QStringLiteral("अमोल")) && cells.contains(QStringLiteral("पाटील")),
             qPrintable(cells.join(QLatin1Char('|'))));
}

// A voter's name in Devanagari shows in the voter grid as the database holds it, in a font that
// has its letters.
void TstLanguages::devanagariNameInVoterGrid()
{
    makeDatabase(m_dir->filePath("election1.mdb"),
                 {{7, 3, "Pune", 1, QStringLiteral("अमोल"), "", QStringLiteral("पाटील"), "M", 30, "", "", ""}});
    SettingsStore settings(m_dir->filePath("settings.ini"));
    ScriptedPrompter prompter;
    FakeClock clock;
    auto device = std::make_unique<FakeSerialDevice>();
    // Taken before the pointer is moved into the services; the device itself stays where it is, so
    // the reference holds while its new owner keeps it.
    FakeSerialDevice &line = *device;
    MainWindow::Services s;
    s.prompter = &prompter;
    s.clock = &clock;
    s.settings = &settings;
    s.device = std::move(device);
    s.databasePath = m_dir->filePath("election1.mdb");
    MainWindow window(std::move(s));
    window.resize(1280, 1024);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.session().trigger(Command::Voters);
    // One request at a time, each after the answer to the one before.
    for (const char *request : {"$04\r", "$05\r", "$07\r"}) {
        // Nothing clears the written bytes here, so an answer is recognised by growth past the
        // size noted before the request.
        const qsizetype before = line.written().size();
        line.receive(request);
        QTRY_VERIFY(line.written().size() > before);
    }
    QAbstractItemModel *grid = window.session().votersGrid();
    QTRY_COMPARE(grid->rowCount(), 1);
    QTRY_COMPARE(grid->index(0, 1).data().toString(), QStringLiteral("अमोल"));
    QTRY_COMPARE(grid->index(0, 3).data().toString(), QStringLiteral("पाटील"));
    auto *view = window.findChild<QTableView *>(QStringLiteral("flxVoters"));
    QVERIFY(view && view->model() == grid);
    // Asks for the font Qt picks for Devanagari under the view's font, since a fallback may draw
    // these letters.
    const QRawFont raw = QRawFont::fromFont(view->font(), QFontDatabase::Devanagari);
    QVERIFY2(raw.isValid(), qPrintable(view->font().family()));
    // Vowel signs are characters of their own in this string, so they are checked along with the
    // consonants.
    for (const QChar c : QStringLiteral("अमोलपाटील"))
        QVERIFY2(raw.supportsCharacter(c),
                 qPrintable(QStringLiteral("%1 lacks U+%2").arg(raw.familyName(), QString::number(c.unicode(), 16))));
}

// The main program's --help and the session's own messages come from the catalogues.
void TstLanguages::messagesUnderPseudoLanguage()
{
    pseudo();
    const CommandLine help = CommandLine::parse({QStringLiteral("kestrun-terminal"), QStringLiteral("--help")});
    const QString usage = help.text();
    for (const char *ours : {"Usage: ", "Kestrun Terminal: the host end", "Displays this help", "Displays the version",
                             "Works in the per-user data folder"})
        QVERIFY2(usage.contains(Open + QLatin1String(ours)), qPrintable(usage));

    // Save a Copy with no database to copy: the warning is the catalogue's.
    SettingsStore settings(m_dir->filePath("settings.ini"));
    ScriptedPrompter prompter;
    FakeClock clock;
    MainWindow::Services s;
    s.prompter = &prompter;
    s.clock = &clock;
    s.settings = &settings;
    s.device = std::make_unique<FakeSerialDevice>();
    s.databasePath = m_dir->filePath("missing.mdb");
    MainWindow window(std::move(s));
    // Counted after the window is built, so that messages from its start do not count as the
    // answer to Save a Copy.
    const qsizetype before = prompter.messages().size();
    prompter.expectMessage(Prompter::Answer::Ok);
    window.session().trigger(Command::SaveCopy);
    QCOMPARE(prompter.messages().size(), before + 1);
    QVERIFY2(prompter.messages().constLast().text.startsWith(Open + QStringLiteral("There is no election database")),
             qPrintable(prompter.messages().constLast().text));
}

QTEST_MAIN(TstLanguages)
#include "tst_languages.moc"
