// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A small tmpfs mounted on a folder, for tests that need a disk that fills up or a file system
// that is read-only for root too. Mounting needs root (CAP_SYS_ADMIN); where it is not allowed,
// mount() returns false and errorString() says why, so that the test can skip or fall back.
// The file system is unmounted when the object goes.
class TmpfsMount
{
public:
    TmpfsMount() = default;
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool mount(const QString &folder, qint64 bytes);
    bool remountReadOnly();
    void unmount();
    bool mounted() const { return !m_folder.isEmpty(); }
    QString errorString() const { return m_error; }

private:
    QString m_folder;
    qint64 m_bytes = 0;
    QString m_error;
};
