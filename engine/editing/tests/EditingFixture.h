#pragma once

// A sheet inside a workbook with its undo manager, and a selection on it, as a sheet view
// has them.

#include "NotificationCenter.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSSelection.h"
#include "TSSheet.h"
#include "UndoManager.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>

struct EditingFixture : ::testing::Test {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));
    Ref<TSSelection> selection;

    EditingFixture()
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        undo.removeAllActions();
        selection = makeRef<TSSelection>(sheet.get());
    }
    ~EditingFixture() override
    {
        selection = nullptr;
        sheet->close();
    }

    void number(int c, int r, double value) { sheet->setCellExpression(TSExprNumber::numberWithDouble(value).get(), c, r, false); }
    void text(int c, int r, const QString& value) { sheet->setCellExpression(TSExprString::stringWithString(value).get(), c, r, false); }
    TSCell* cell(int c, int r) const { return sheet->cellAtColumnIndex(c, r); }
    void content(int c, int r, const QString& t) { sheet->setCellContent(t, c, r); }
    QString contentAt(int c, int r) const { return sheet->cellContentAtColumnIndex(c, r); }
    // The contents along a column or a row, "" where there is none.
    QStringList column(int c, int from, int to) const
    {
        QStringList out;
        for (int r = from; r <= to; ++r)
            out << contentAt(c, r);
        return out;
    }
    QStringList row(int r, int from, int to) const
    {
        QStringList out;
        for (int c = from; c <= to; ++c)
            out << contentAt(c, r);
        return out;
    }
    static QStringList texts(std::initializer_list<const char*> items)
    {
        QStringList out;
        for (const char* item : items)
            out << QString::fromLatin1(item);
        return out;
    }
    void select(int fc, int fr, int tc, int tr) { selection->setRangeFromColumnIndex(fc, fr, tc, tr); }
    // What the event loop does after each user action: the open undo group ends.
    void endEvent() { undo.endEventGroup(); }
};

// Counts "SelectionChanged" from one selection while it lives.
class SelectionChangeCounter {
public:
    explicit SelectionChangeCounter(const TSSelection* selection)
    {
        NotificationCenter::defaultCenter().addObserver(this, TSSelection::SelectionChanged, selection,
                                                        [this](const Notification&) { ++count; });
    }
    ~SelectionChangeCounter() { NotificationCenter::defaultCenter().removeObserver(this); }
    int count = 0;
};
