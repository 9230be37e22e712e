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

#include <gtest/gtest.h>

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
