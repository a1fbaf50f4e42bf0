// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Writes what the unit received as rows of named columns. A file name ending ".json" gives a JSON
// array of objects, written when the run ends; any other name gives CSV with a header row, each
// row written and flushed as soon as it is complete (so a run that is killed leaves its rows).
class RecordWriter
{
public:
    RecordWriter() = default;
    RecordWriter(const std::string &path, std::vector<std::string> columns);
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;
    ~RecordWriter();

    bool isOpen() const { return m_file != nullptr; }
    void addRow(const std::vector<std::string> &values);
    // Completes the file (the JSON array); called once at the end, successful or not.
    void finish();

private:
    std::FILE *m_file = nullptr;
    bool m_json = false;
    std::vector<std::string> m_columns;
    std::vector<std::vector<std::string>> m_rows;   // JSON only
};
