#pragma once

// A sheet inside a workbook with an undo manager, as the program has it, and helpers to
// fill it.

#include "Exception.h"
#include "TSCell.h"
#include "TSDocument.h"
#include "TSExprNumber.h"
#include "TSExprString.h"
#include "TSSheet.h"
#include "TestNodes.h"
#include "UndoManager.h"

#include <gtest/gtest.h>

#include <functional>

struct CellSheetFixture : ::testing::Test {
    UndoManager undo;
    Ref<TSDocument> document = makeRef<TSDocument>();
    Ref<TSSheet> sheet = makeRef<TSSheet>(QStringLiteral("Sheet1"));

    CellSheetFixture()
    {
        document->setUndoManager(&undo);
        sheet->setDocument(document.get());
        undo.removeAllActions();
    }
    ~CellSheetFixture() override { sheet->close(); }

    void number(int c, int r, double value) { sheet->setCellExpression(TSExprNumber::numberWithDouble(value).get(), c, r, false); }
    void text(int c, int r, const QString& value) { sheet->setCellExpression(TSExprString::stringWithString(value).get(), c, r, false); }
    TSCell* cell(int c, int r) const { return sheet->cellAtColumnIndex(c, r); }
    // The sum of references to the given positions, stored at (c, r).
    void sumOf(int c, int r, const std::vector<std::pair<int, int>>& positions)
    {
        std::vector<Ref<TSExpression>> operands;
        for (auto [pc, pr] : positions)
            operands.push_back(makeRef<TestReference>(sheet->createCellAtColumnIndex(pc, pr)));
        sheet->setCellExpression(makeRef<TestSum>(std::move(operands)).get(), c, r, false);
    }
    // Runs one undo group: what the event loop closes after a user action.
    void endEvent() { undo.endEventGroup(); }

    static QString reasonOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const Exception& e) {
            return e.reason();
        }
        return QStringLiteral("<no exception>");
    }
};
