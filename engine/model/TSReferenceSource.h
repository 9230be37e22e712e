/*
 * Answers the typed questions put to a reference (text, number, boolean, date, error) from
 * whichever source it currently has. Parts are read straight from their text flag and value, so no
 * TSCell has to be made for them. A node is simply asked the same question. The `self` passed in
 * supplies the date offset, the document locale and the base class answers.
 */
#pragma once

#include "TSCell.h"
#include "TSDateSerial.h"
#include "TSRowCells.h"

// What a cell reference reads its typed values from: a cell kept as its parts, a node that
// stands for the target (the cell, or the empty value of a covered merged position), an
// absent cell read as an empty one, or nothing, where the reference answers as the base node.
// Cell references and the references of shared formulas answer alike through it.
struct TSReferenceSource {
    // Both pointers are borrowed. TSRowCells::made() frees the parts when it builds the cell, so a
    // source of parts ends there and the reference has to bind to the cell instead. The factories
    // set at most one of the three members; all left at their defaults means there is nothing to
    // read.
    const TSRowCells::Parts* parts = nullptr;
    const TSExpression* node = nullptr;
    bool emptyCell = false;

    static TSReferenceSource ofParts(const TSRowCells::Parts* parts) { return {parts, nullptr, false}; }
    static TSReferenceSource ofNode(const TSExpression* node) { return {nullptr, node, false}; }
    static TSReferenceSource ofEmptyCell() { return {nullptr, nullptr, true}; }

    // Parts hold a number or a text, so even a text of length zero does not count as empty.
    bool isEmpty() const { return parts ? false : node ? node->isEmpty() : true; }
    bool isError(const TSExpression* self) const
    {
        // The qualified TSExpression:: call bypasses virtual dispatch: a plain call would land in
        // the reference's own override, which answers through here, and recurse without end.
        return parts || emptyCell ? false : node ? node->isError() : self->TSExpression::isError();
    }
    TSExprError* error(const TSExpression* self) const
    {
        return parts || emptyCell ? nullptr : node ? node->error() : self->TSExpression::error();
    }
    bool isString(const TSExpression* self) const
    {
        if (parts)
            return parts->isText();
        return emptyCell ? false : node ? node->isString() : self->TSExpression::isString();
    }
    QString stringValueWithLocaleIdentifier(const TSExpression* self, const QString& localeIdentifier) const
    {
        // For parts `localeIdentifier` plays no role: a text is returned as it is, a number is
        // formatted by its style with the document locale of `self`.
        if (parts)
            return parts->isText() ? parts->text()
                                   : TSCell::formattedNumber(parts->style(), parts->number(), self->dateOffset(), self->documentLocale());
        if (emptyCell)
            return QString();
        return node ? node->stringValueWithLocaleIdentifier(localeIdentifier)
                    : self->TSExpression::stringValueWithLocaleIdentifier(localeIdentifier);
    }
    bool isBoolean(const TSExpression* self) const
    {
        return parts || emptyCell ? false : node ? node->isBoolean() : self->TSExpression::isBoolean();
    }
    bool booleanValue(const TSExpression* self) const
    {
        // A text is false whatever it says; of the numbers only 0 is false, so -0.5 is true.
        if (parts)
            return !parts->isText() && parts->number() != 0.0;
        return emptyCell ? false : node ? node->booleanValue() : self->TSExpression::booleanValue();
    }
    bool isNumber(const TSExpression* self) const
    {
        if (parts)
            return !parts->isText();
        // An empty cell is both a number and empty; a caller that tells a blank from 0 has to ask
        // isEmpty() as well.
        return emptyCell ? true : node ? node->isNumber() : self->TSExpression::isNumber();
    }
    double doubleValue(const TSExpression* self) const
    {
        if (parts)
            return parts->isText() ? TSCell::numberOfText(parts->text()) : parts->number();
        return emptyCell ? 0.0 : node ? node->doubleValue() : self->TSExpression::doubleValue();
    }
    bool isDate(const TSExpression* self) const
    {
        return parts || emptyCell ? false : node ? node->isDate() : self->TSExpression::isDate();
    }
    bool isTime(const TSExpression* self) const
    {
        return parts || emptyCell ? false : node ? node->isTime() : self->TSExpression::isTime();
    }
    bool plainNumber(double& value) const
    {
        // On a text, or with no source, the result is false and `value` stays untouched.
        if (parts) {
            if (parts->isText())
                return false;
            value = parts->number();
            return true;
        }
        if (emptyCell) {
            value = 0.0;
            return true;
        }
        return node && node->plainNumber(value);
    }
    QDateTime dateValue(const TSExpression* self) const
    {
        // isDate() is false for parts, yet their number still converts here; a text counts as
        // serial 0.0, like an empty cell.
        if (parts)
            return dateWithDouble(parts->isText() ? 0.0 : parts->number(), self->dateOffset());
        if (emptyCell)
            return dateWithDouble(0.0, self->dateOffset());
        return node ? node->dateValue() : self->TSExpression::dateValue();
    }
};
