#pragma once

#include <QString>

class TSExprError;

// The spellings in which OpenDocument formulas ("of:=") differ from the engine's: function
// names outside the engine's own, error literals and TEXT's format codes. The engine keeps
// the names of functions it lacks as Excel spells them (an Excel workbook's "_xlfn." prefix
// included); OpenDocument files spell some of them otherwise, and other spreadsheets read
// only their own spelling.
class TSOpenFormula {
public:
    TSOpenFormula() = delete;

    // The name an OpenDocument formula calls a function by: upper case, without Excel's
    // storage prefixes ("_xlfn.XOR" gives "XOR"), renamed where the two spell it apart
    // ("NORMSDIST" gives "LEGACY.NORMSDIST", "STDEV.S" gives "COM.MICROSOFT.STDEV.S").
    static QString functionName(const QString& engineName);
    // The engine's name of a function an OpenDocument formula calls, where one name means
    // another function in the two ("FDIST" is Excel's "F.DIST", "LEGACY.FDIST" Excel's
    // "FDIST"); other names unchanged.
    static QString engineFunctionName(const QString& openFormulaName);

    // The literal of an error value in a formula ("#N/A" for "#N/A!"); the engine's own
    // errors take the other spreadsheets' codes ("#ERR504!" for "#ARG!").
    static QString errorLiteral(const TSExprError* error);
    // The text other spreadsheets show for the error ("Err:504" for "#ARG!").
    static QString errorText(const TSExprError* error);
    // The engine's error text of a literal an OpenDocument formula holds ("#N/A!" for
    // "#N/A", "#ARG!" for "#ERR504!"), or a null string when the text is no error literal.
    static QString engineErrorText(const QString& literal);

    // A date and time pattern of the engine's (Unicode letters: "dd MMM yyyy HH:mm") in the
    // format codes of OpenDocument's TEXT ("dd mmm yyyy hh:mm").
    static QString formatCodes(const QString& pattern);
};
