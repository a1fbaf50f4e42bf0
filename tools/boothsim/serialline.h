// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

// A byte-exact mismatch, a missing answer or a failing device. The message names the expected and
// the actual bytes; exitCode tells the caller how the run ended.
class SimFailure : public std::runtime_error
{
public:
    enum Kind {
        Mismatch = 1,
        Timeout = 3,
        Device = 4
    };
    SimFailure(Kind failure, const std::string &message) : std::runtime_error(message), kind(failure) {}
    Kind kind;
};

// Quotes bytes for a message: printable characters as they are, CR, LF and backspace as \r, \n,
// \b, everything else as \xNN.
std::string quoted(const std::string &bytes);

// The unit's end of the serial line: a raw, non-blocking file descriptor with a small read buffer.
class SerialLine
{
public:
    // path "-": standard input for reading and standard output for writing (a pty master handed
    // over by the parent). Otherwise the device is opened and set to raw mode at the given speed.
    static SerialLine openDevice(const std::string &path, int baud);
    // Creates a pseudo-terminal, points the symbolic link at its slave side (replacing an old link)
    // and plays on its master side. Its own descriptor of the slave stays open, so the host may
    // close and reopen the port; the line vanishes when this program ends.
    static SerialLine createPty(const std::string &linkPath);

    SerialLine(SerialLine &&other) noexcept;
    SerialLine &operator=(SerialLine &&) = delete;
    ~SerialLine();

    // Every byte written on its own with a pause after it, so that the host gets one-byte chunks.
    // Atoms (see writeAtoms) stay together.
    void setSplitBytes(bool on, int pauseMicroseconds);
    // Times every byte as a line at this speed carries it (10 bits a byte: start, 8 data, stop):
    // each byte is written on its own at the end of its slot, and a byte of the host counts as
    // received only once its own slot after the one before it has passed. 0: no pacing.
    void setPace(int baud);

    void write(const std::string &bytes);
    // Each atom is one write; with split bytes, atoms are written one after another with the
    // pause between them (an atom of one byte is a byte).
    void writeAtoms(const std::vector<std::string> &atoms);

    // One byte, waiting up to timeoutMs. Throws SimFailure(Timeout) or (Device) when the line
    // is gone.
    char readByte(int timeoutMs, const std::string &what);
    // Bytes up to and including the first CR.
    std::string readLine(int timeoutMs, const std::string &what, std::size_t maxLength = 4096);
    // Exactly n bytes.
    std::string readExact(std::size_t n, int timeoutMs, const std::string &what);
    // What arrives until the line has been quiet for quietMs (no exception on a lost line).
    std::string drain(int quietMs);
    // Bytes already received and not yet read, after waiting up to waitMs for the first one.
    std::string pending(int waitMs);

    // Discards what was written but not yet read by the other side (stale requests while the
    // host had not opened its port), where the device allows it.
    void discardUnread();

    // The line vanishes and comes back, as a cable pulled out and put back or a USB adapter that
    // re-enumerates: the pseudo-terminal is closed (the host sees its far end gone) and a new one
    // is linked at the same path. Only for a line made with createPty.
    void replacePty();

    std::string linkPath() const { return m_link; }

    // How long the host took to answer: from the moment the last byte written reached it (its slot
    // end when paced) to the first byte of the answer, once per write that got one; microseconds.
    const std::vector<double> &answerTimes() const { return m_answerUs; }

private:
    SerialLine() = default;
    enum class Fill {
        Data,
        Timeout,
        Closed
    };
    Fill fill(int timeoutMs);

    int m_in = -1;
    int m_out = -1;
    int m_keepSlave = -1;
    bool m_ownsFds = true;
    bool m_split = false;
    int m_pauseUs = 0;
    std::chrono::nanoseconds m_slot{0};
    std::chrono::steady_clock::time_point m_outClock{};    // end of the last byte written
    std::chrono::steady_clock::time_point m_inClock{};     // arrival of the last byte taken
    std::chrono::steady_clock::time_point m_chunkTime{};   // when the buffered chunk was read
    bool m_awaitingAnswer = false;
    std::chrono::steady_clock::time_point m_writeEnd{};
    std::vector<double> m_answerUs;
    std::string m_link;
    std::vector<char> m_buf;
    std::size_t m_pos = 0;
};
