#include "TSOpenFormula.h"

#include "TSExprError.h"

#include <QHash>

namespace {

// Excel's names that OpenDocument files spell otherwise, as LibreOffice writes them when it
// converts an Excel workbook.
const QHash<QString, QString>& renamed()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        // Excel's functions of old whose OpenDocument names mean the newer ones.
        for (const char* name : {"CHIDIST", "CHIINV", "CHITEST", "FDIST", "FINV", "NORMSDIST", "NORMSINV", "TDIST"})
            table.insert(QString::fromLatin1(name), QStringLiteral("LEGACY.") + QString::fromLatin1(name));
        table.insert(QStringLiteral("F.DIST"), QStringLiteral("FDIST"));
        table.insert(QStringLiteral("F.INV"), QStringLiteral("FINV"));
        table.insert(QStringLiteral("FORMULATEXT"), QStringLiteral("FORMULA"));
        table.insert(QStringLiteral("SKEW.P"), QStringLiteral("SKEWP"));
        // Excel's own functions that OpenDocument formulas call under Microsoft's prefix.
        for (const char* name :
             {"AGGREGATE",        "BETA.DIST",       "BETA.INV",        "BINOM.DIST",      "BINOM.INV",
              "CEILING.MATH",     "CEILING.PRECISE", "CHISQ.DIST",      "CHISQ.DIST.RT",   "CHISQ.INV",
              "CHISQ.INV.RT",     "CHISQ.TEST",      "CONCAT",          "CONFIDENCE.NORM", "CONFIDENCE.T",
              "COVARIANCE.P",     "COVARIANCE.S",    "ENCODEURL",       "ERF.PRECISE",     "ERFC.PRECISE",
              "EXPON.DIST",       "F.DIST.RT",       "F.INV.RT",        "F.TEST",          "FILTERXML",
              "FLOOR.MATH",       "FLOOR.PRECISE",   "FORECAST.ETS",    "FORECAST.ETS.CONFINT",
              "FORECAST.ETS.SEASONALITY",            "FORECAST.ETS.STAT", "FORECAST.LINEAR",
              "GAMMA.DIST",       "GAMMA.INV",       "GAMMALN.PRECISE", "HYPGEOM.DIST",    "IFS",
              "ISO.CEILING",      "LOGNORM.DIST",    "LOGNORM.INV",     "MAXIFS",          "MINIFS",
              "MODE.MULT",        "MODE.SNGL",       "NEGBINOM.DIST",   "NETWORKDAYS.INTL", "NORM.DIST",
              "NORM.INV",         "NORM.S.DIST",     "NORM.S.INV",      "PERCENTILE.EXC",  "PERCENTILE.INC",
              "PERCENTRANK.EXC",  "PERCENTRANK.INC", "POISSON.DIST",    "QUARTILE.EXC",    "QUARTILE.INC",
              "RANK.AVG",         "RANK.EQ",         "STDEV.P",         "STDEV.S",         "SWITCH",
              "T.DIST",           "T.DIST.2T",       "T.DIST.RT",       "T.INV",           "T.INV.2T",
              "T.TEST",           "TEXTJOIN",        "VAR.P",           "VAR.S",           "WEBSERVICE",
              "WEIBULL.DIST",     "WORKDAY.INTL",    "Z.TEST"})
            table.insert(QString::fromLatin1(name), QStringLiteral("COM.MICROSOFT.") + QString::fromLatin1(name));
        return table;
    }();
    return names;
}

// The OpenDocument names that also name another of Excel's functions: read back as the one
// they mean, so that writing them again gives the same function.
const QHash<QString, QString>& readBack()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> table;
        for (const char* name : {"CHIDIST", "CHIINV", "CHITEST", "FDIST", "FINV", "NORMSDIST", "NORMSINV", "TDIST"})
            table.insert(QStringLiteral("LEGACY.") + QString::fromLatin1(name), QString::fromLatin1(name));
        // As an Excel workbook names them.
        table.insert(QStringLiteral("FDIST"), QStringLiteral("_XLFN.F.DIST"));
        table.insert(QStringLiteral("FINV"), QStringLiteral("_XLFN.F.INV"));
        return table;
    }();
    return names;
}

struct ErrorSpelling {
    const char* engine;
    const char* literal;
    const char* shown;
};

// The engine's own two errors take the codes the other spreadsheets give the same faults:
// a wrong argument list and an argument they cannot use.
constexpr ErrorSpelling errorSpellings[] = {
    {"#N/A!", "#N/A", "#N/A"},          {"#ARG!", "#ERR504!", "Err:504"}, {"#ERROR!", "#ERR502!", "Err:502"},
    {"#DIV/0!", "#DIV/0!", "#DIV/0!"},  {"#VALUE!", "#VALUE!", "#VALUE!"}, {"#REF!", "#REF!", "#REF!"},
    {"#NAME?", "#NAME?", "#NAME?"},     {"#NUM!", "#NUM!", "#NUM!"},     {"#NULL!", "#NULL!", "#NULL!"},
};

const ErrorSpelling* spellingOf(const TSExprError* error)
{
    const QString text = error ? error->errorString() : QString();
    for (const ErrorSpelling& spelling : errorSpellings)
        if (text == QLatin1String(spelling.engine))
            return &spelling;
    return nullptr;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The format code of a run of one pattern letter; empty for letters without one.
QString codeForLetters(QChar letter, qsizetype count)
{
    const auto repeated = [](char c, qsizetype n) { return QString(n, QChar::fromLatin1(c)); };
    switch (letter.unicode()) {
    case 'y':
    case 'Y':
    case 'u':
        return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case 'M':
    case 'L':
        return repeated('m', std::min<qsizetype>(count, 5));
    case 'd':
        return repeated('d', std::min<qsizetype>(count, 2));
    case 'E':
    case 'e':
    case 'c':
        return count <= 3 ? QStringLiteral("ddd") : QStringLiteral("dddd");
    case 'H':
    case 'k':
    case 'h':
    case 'K':
        return repeated('h', std::min<qsizetype>(count, 2));
    case 'm':
        return repeated('m', std::min<qsizetype>(count, 2));
    case 's':
        return repeated('s', std::min<qsizetype>(count, 2));
    case 'S':
        return repeated('0', count);
    case 'a':
        return QStringLiteral("AM/PM");
    default:
        return QString();
    }
}

// Literal text of a pattern: separators stand as they are, any other character behind a
// backslash, so that no letter or digit reads as a code.
QString literalCodes(const QString& text)
{
    static const QString plain = QStringLiteral(" -/:.,()");
    QString codes;
    for (const QChar c : text) {
        if (!plain.contains(c))
            codes += u'\\';
        codes += c;
    }
    return codes;
}

} // namespace

QString TSOpenFormula::functionName(const QString& engineName)
{
    QString name = engineName.toUpper();
    // How Excel stores the functions of its later versions; not part of the name.
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const QLatin1String prefix : {QLatin1String("_XLFN."), QLatin1String("_XLWS."), QLatin1String("_XLL.")})
            if (name.startsWith(prefix)) {
                name.remove(0, prefix.size());
                stripped = true;
            }
    }
    return renamed().value(name, name);
}

QString TSOpenFormula::engineFunctionName(const QString& openFormulaName)
{
    return readBack().value(openFormulaName.toUpper(), openFormulaName);
}

QString TSOpenFormula::errorLiteral(const TSExprError* error)
{
    const ErrorSpelling* spelling = spellingOf(error);
    return spelling ? QString::fromLatin1(spelling->literal) : QStringLiteral("#ERR502!");
}

QString TSOpenFormula::errorText(const TSExprError* error)
{
    const ErrorSpelling* spelling = spellingOf(error);
    return spelling ? QString::fromLatin1(spelling->shown) : QStringLiteral("Err:502");
}

QString TSOpenFormula::engineErrorText(const QString& literal)
{
    const QString upper = literal.toUpper();
    for (const ErrorSpelling& spelling : errorSpellings)
        if (upper == QLatin1String(spelling.literal))
            return QString::fromLatin1(spelling.engine);
    // Any other code of theirs is an error the engine has no kind for.
    if (upper.startsWith(QLatin1String("#ERR")) && upper.endsWith(u'!') && upper.size() > 5) {
        for (qsizetype i = 4; i + 1 < upper.size(); ++i)
            if (!upper[i].isDigit())
                return QString();
        return QStringLiteral("#ERROR!");
    }
    return QString();
}

QString TSOpenFormula::formatCodes(const QString& pattern)
{
    QString codes;
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty())
            codes += literalCodes(literal);
        literal.clear();
    };
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Quoted text; two apostrophes stand for one.
            if (i + 1 < n && pattern[i + 1] == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n) {
                if (pattern[j] == u'\'') {
                    if (j + 1 < n && pattern[j + 1] == u'\'') {
                        literal += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern[j++];
            }
            i = j + 1;
            continue;
        }
        if (!isAsciiLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && pattern[j] == c)
            ++j;
        flush();
        codes += codeForLetters(c, j - i);
        i = j;
    }
    flush();
    return codes;
}
