// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <cstdio>

// The benchmarks that run the real main window put it on the offscreen platform with a
// 1280x1024 screen (the window shown maximised fills it), and keep the platform's notes (no
// runtime folder, no size hints offscreen) out of their output. Call before QApplication exists;
// `folder` holds the screen's description while the program runs.
inline bool useOffscreenScreen(const QString &folder)
{
    const QString path = folder + QStringLiteral("/screen.json");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1280, "height": 1024,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    return true;
}
