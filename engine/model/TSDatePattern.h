#pragma once

#include <QChar>
#include <QString>

// Edits of date patterns, with which the spreadsheet importer rewrites the day, month and
// year parts of imported date formats. Matching is exact and ignores quoting.

// n copies of the character (empty for n of 0 or less).
QString stringWithCharacter(QChar character, int occurrence);
// Replaces, from left to right, every maximal run of the character whose length differs from
// the replacement's length by the replacement; returns the number of runs replaced.
int replaceAllSeriesOfCharacters(QString& pattern, QChar character, const QString& replacement);
// Every run of "d" (of "M", of "y") becomes n copies; each returns the number of runs replaced.
int replaceDayBy(QString& pattern, int n);
int replaceMonthBy(QString& pattern, int n);
int replaceYearBy(QString& pattern, int n);
