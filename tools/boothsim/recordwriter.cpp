// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordwriter.h"

#include "serialline.h"

#include <cerrno>
#include <cstring>

namespace {

// Every field is quoted, so commas and line ends need no special case; a quote inside is doubled,
// turning a"b into "a""b".
std::string csvField(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

// Bytes above 0x7F are the line's single-byte characters; they are written as \u00XX, so the
// file is valid JSON whatever the code page (Latin-1 reading of the byte).
std::string jsonString(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// The size test comes first because the subtraction would wrap for a short name. Case counts:
// "OUT.JSON" gives CSV.
bool endsWith(const std::string &s, const std::string &tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}   // namespace

// Opens the file at once even for JSON, so a bad path fails here and not at the end. Use m_columns
// in the body, as columns has been moved from.
RecordWriter::RecordWriter(const std::string &path, std::vector<std::string> columns)
    : m_json(endsWith(path, ".json")), m_columns(std::move(columns))
{
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        throw SimFailure(SimFailure::Device, "cannot write " + path + ": " + std::strerror(errno));
    if (!m_json) {
        std::string header;
        for (std::size_t i = 0; i < m_columns.size(); ++i)
            header += (i ? "," : "") + csvField(m_columns[i]);
        header += "\n";
        std::fputs(header.c_str(), m_file);
        std::fflush(m_file);
    }
}

RecordWriter::~RecordWriter()
{
    finish();
}

// Does nothing on a default-constructed or finished writer, so callers need not test isOpen().
void RecordWriter::addRow(const std::vector<std::string> &values)
{
    if (!m_file)
        return;
    if (m_json) {
        m_rows.push_back(values);
        return;
    }
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i)
        line += (i ? "," : "") + csvField(values[i]);
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fflush(m_file);
}

// Clearing m_file makes a second call harmless, so the destructor may follow an explicit call.
void RecordWriter::finish()
{
    if (!m_file)
        return;
    if (m_json) {
        std::string out = "[\n";
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            out += "  {";
            // A row shorter than the header simply lacks the last keys.
            for (std::size_t i = 0; i < m_columns.size() && i < m_rows[r].size(); ++i)
                out += (i ? ", " : "") + jsonString(m_columns[i]) + ": " + jsonString(m_rows[r][i]);
            out += r + 1 < m_rows.size() ? "},\n" : "}\n";
        }
        out += "]\n";
        std::fwrite(out.data(), 1, out.size(), m_file);
    }
    std::fclose(m_file);
    m_file = nullptr;
}
