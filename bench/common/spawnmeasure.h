// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

// One run of a program as users run it: a process of its own (posix_spawnp, standard output to
// /dev/null), measured by wait4: its wall time, the processor time it used (user and system, all
// its threads), its peak resident memory and how it ended.
struct ProcessRun
{
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKb = 0;
    int exitCode = -1;   // -1: it did not start, or it did not exit on its own
    bool ok() const { return exitCode == 0; }
};

// A program's arguments as exec and posix_spawn take them; `storage` holds the bytes they point to.
inline std::vector<char *> argvOf(const QStringList &args, std::vector<QByteArray> &storage)
{
    storage.clear();
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    return argv;
}

// `dir`, when given, is the folder the program starts in.
inline ProcessRun spawnAndMeasure(const QStringList &args, const QString &dir = QString())
{
    std::vector<QByteArray> storage;
    std::vector<char *> argv = argvOf(args, storage);
    const QString old = QDir::currentPath();
    if (!dir.isEmpty())
        QDir::setCurrent(dir);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ProcessRun run;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        run.peakKb = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (!dir.isEmpty())
        QDir::setCurrent(old);
    return run;
}
