#pragma once

// Generated CSV inputs of 10 columns that several benchmarks share: written once into
// plenarbench::inputDir() and read from there by every later run.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

#include "BenchFiles.h"

namespace plenarbench {

// The input `name` in inputDir(), written row by row from `line` unless it is there already.
inline QString writtenInput(const QString& name, int rows, const std::function<QByteArray(int)>& line)
{
    const QString path = inputDir().filePath(name);
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray chunk;
    for (int r = 0; r < rows; ++r) {
        chunk += line(r);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

inline const char* const benchWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};

// Numbers, decimals, words, a quoted field with a separator, a percentage and a formula-free
// mix, so that every kind of field the scanner knows is on every row (about 100 bytes a row).
inline QString csvFile(int rows)
{
    const auto* words = benchWords;
    return writtenInput(QStringLiteral("data-%1.csv").arg(rows), rows, [words](int r) {
        return QByteArray::number(r) + ',' + QByteArray::number(r * 0.37, 'f', 6) + ',' + words[r % 8] + '-'
               + QByteArray::number(r % 9973) + ",\"" + words[(r + 3) % 8] + ", " + words[(r + 5) % 8] + "\","
               + QByteArray::number(r % 100) + "%," + QByteArray::number(1000000 - r) + ','
               + QByteArray::number((r % 977) * 1.25, 'f', 2) + ",text row " + words[(r + 1) % 8] + ','
               + QByteArray::number(r % 31) + ",\"say \"\"" + words[(r + 2) % 8] + "\"\"\"\r\n";
    });
}

// Numbers and short texts only, five columns of each: the plain cells a data export is made of.
inline QString plainCsvFile(int rows)
{
    const auto* words = benchWords;
    return writtenInput(QStringLiteral("plain-%1.csv").arg(rows), rows, [words](int r) {
        return QByteArray::number(r) + ',' + words[r % 8] + ',' + QByteArray::number(r * 0.37, 'f', 2) + ",item "
               + QByteArray::number(r % 97) + ',' + QByteArray::number(1000000 - r) + ',' + words[(r + 3) % 8] + ','
               + QByteArray::number(r % 31) + ",code" + QByteArray::number(r % 13) + ','
               + QByteArray::number((r % 977) * 1.25, 'f', 2) + ',' + words[(r + 5) % 8] + "\r\n";
    });
}

} // namespace plenarbench
