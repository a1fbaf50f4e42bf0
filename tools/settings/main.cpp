// Reads and writes values of Kestrun Terminal's settings store from the command line, e.g. to
// point a port number at a device:  kt-settings --set "Ports/Com1=/dev/ttyUSB0"
#include "config/settingsstore.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString file;
    QTextStream out(stdout), err(stderr);
    if (args.size() >= 2 && args[0] == QLatin1String("--file")) {
        file = args[1];
        args = args.mid(2);
    }
    SettingsStore store = file.isEmpty() ? SettingsStore() : SettingsStore(file);
    if (args.isEmpty()) {
        err << "usage: kt-settings [--file INI] (--set SECTION/KEY=VALUE | --get SECTION/KEY)...\n";
        return 2;
    }
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString &arg = args[i + 1];
        const qsizetype slash = arg.indexOf(QLatin1Char('/'));
        if (slash <= 0) {
            err << "not SECTION/KEY: " << arg << "\n";
            return 2;
        }
        const QString section = arg.left(slash);
        if (args[i] == QLatin1String("--set")) {
            const qsizetype eq = arg.indexOf(QLatin1Char('='), slash);
            if (eq < 0) {
                err << "no value: " << arg << "\n";
                return 2;
            }
            if (!store.setValue(section, arg.mid(slash + 1, eq - slash - 1), arg.mid(eq + 1))) {
                err << "cannot write " << store.filePath() << "\n";
                return 1;
            }
        } else if (args[i] == QLatin1String("--get")) {
            out << store.value(section, arg.mid(slash + 1)) << "\n";
        } else {
            err << "unknown option: " << args[i] << "\n";
            return 2;
        }
    }
    return 0;
}
